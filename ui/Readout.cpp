/*
 * Paints a value readout from the bottom up: the caption strip comes off first, then the note
 * strip, and the value takes the height that is left. The unit and the highlight bar are both
 * placed from the measured width of the value text.
 */
#include "ui/Readout.h"

#include "ui/AccentLookup.h"
#include "ui/Caption.h"
#include "ui/Colours.h"
#include "ui/Fonts.h"

namespace ovui
{
namespace
{
    constexpr float kStripHeight = 18.0f;
} // namespace

Readout::Readout (const juce::String& labelText, float valueTextSize)
    : label (labelText), valueSize (valueTextSize)
{
}

void Readout::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    auto area = getLocalBounds().toFloat();

    drawCaption (g, label, area.removeFromBottom (kStripHeight), juce::Justification::centredLeft, Colours::mute,
                 11.5f);

    // Removed even when the note is empty, so the value does not shift as a note comes and goes.
    const auto noteStrip = area.removeFromBottom (kStripHeight);
    if (note.isNotEmpty())
    {
        g.setColour (Colours::mute);
        g.setFont (Fonts::get().grotesk (12.5f, false, 0.0f));
        g.drawText (note, noteStrip, juce::Justification::centredLeft, false);
    }

    const float a = area.getHeight();
    const auto valueFont = Fonts::get().grotesk (valueSize, true, 0.0f);
    const float textWidth = valueFont.getStringWidthFloat (value);
    g.setColour (Colours::ink);
    g.setFont (valueFont);
    g.drawText (value, juce::Rectangle<float> (0.0f, 0.0f, w, a), juce::Justification::bottomLeft, false);

    if (unit.isNotEmpty())
    {
        g.setColour (Colours::mute);
        g.setFont (Fonts::get().grotesk (13.5f, false, 0.0f));
        // Bottom-aligned small text would sit below the value's baseline, so the box ends higher:
        // 4.8 pixels for a value size of 40.
        g.drawText (unit, juce::Rectangle<float> (6.0f + textWidth, 0.0f, w - 6.0f - textWidth, a - 0.12f * valueSize),
                    juce::Justification::bottomLeft, false);
    }

    if (highlight)
    {
        if (auto colours = toolkitAccent (*this))
            g.setColour (colours->accent);
        g.fillRect (juce::Rectangle<float> (0.0f, a + 1.0f, std::min (w, textWidth), 3.0f));
    }
}
} // namespace ovui
