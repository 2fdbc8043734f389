/*
 * Builds the record of colours, texts and drawing callback that describes one product. The
 * callback takes its context, rectangle and colour from whoever paints it.
 */
#include "ui/Product.h"

#include "ui/Colours.h"

namespace ovui
{
namespace
{
    // A comb with three notched teeth: the grid of harmonics the product cuts.
    void drawCombMark (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour)
    {
        g.setColour (colour);
        const float baseline = r.getY() + 0.72f * r.getHeight();
        // Nine bars span eight pitches. A 90 pixel width gives (90 - 10) / 8 = 10, so the last bar
        // runs from 84 to 85.8.
        const float pitch = (r.getWidth() - 10.0f) / 8.0f;

        for (int i = 0; i < 9; ++i)
        {
            const float height = (i % 3 == 1) ? 6.0f : 26.0f;
            g.fillRect (juce::Rectangle<float> (r.getX() + 4.0f + (float) i * pitch, baseline - height, 1.8f, height));
        }

        g.drawLine (r.getX() + 2.0f, baseline + 4.0f, r.getRight() - 2.0f, baseline + 4.0f, 2.0f);
    }
} // namespace

Product veltraneProduct()
{
    return { Colours::veltrane, Colours::ink, "Veltrane", "Mastering",
             juce::String::fromUTF8 ("Restoration · mastering"), drawCombMark };
}
} // namespace ovui
