/*
 * Paints the knob on a white square canvas and measures the result in pixels. The helpers isolate
 * one part of the drawing each: ringBounds blanks everything within the bezel to leave the value
 * ring, and pointerDirection averages the dark pixels of the cap. Both need the scale the painter
 * used, which scaleFor works out from the side of the knob. The tests compare these measurements
 * with the expected radii and angles, and compare single pixels for colour.
 */
#include "ToolkitTestSupport.h"

#include "ui/Colours.h"
#include "ui/KnobPainter.h"

#include <cmath>

namespace
{
using juce::MathConstants;

// JUCE measures these angles clockwise from twelve o'clock. The start is 225 degrees, down-left,
// and the end 495 degrees, down-right, a sweep of 270 degrees with its middle straight up.
constexpr float kStart = 1.25f * MathConstants<float>::pi;
constexpr float kEnd = 2.75f * MathConstants<float>::pi;
const juce::Colour kGround = juce::Colours::white;

juce::Image paintKnob (float side, float proportion, bool enabled = true, int canvas = 140)
{
    juce::Image image (juce::Image::ARGB, canvas, canvas, true);
    juce::Graphics g (image);
    g.fillAll (kGround);
    // Centres the knob: a side of 55 on a canvas of 140 starts at 42.5, which puts the centre at
    // 70.
    const float origin = ((float) canvas - side) * 0.5f;
    ovui::knobs::knurledDome (g, { origin, origin, side, side }, proportion, kStart, kEnd, ovui::Colours::veltrane,
                              enabled);
    return image;
}

float scaleFor (float side)
{
    // A side of 55 gives 1 and 40 gives about 0.73. Sides of 22 or less stay at 0.4, and sides
    // above 55 stay at 1.
    return juce::jlimit (0.4f, 1.0f, side * 0.5f / 27.5f);
}

/** What is drawn outside the bezel: the value ring alone (the shadow is far too faint to count). */
juce::Rectangle<int> ringBounds (const juce::Image& image, float k)
{
    const float centre = (float) image.getWidth() * 0.5f;
    // At scale 1 this is 19.0, just inside the ring's inner edge at 21 - 1.35 = 19.65.
    const float beyondBezel = 17.9f * k + 0.35f * k + 0.75f;
    // JUCE images share their pixels when copied, so without createCopy the blanking would also
    // erase the caller's image.
    juce::Image outside (image.createCopy());
    for (int y = 0; y < outside.getHeight(); ++y)
        for (int x = 0; x < outside.getWidth(); ++x)
            if (std::hypot ((float) x + 0.5f - centre, (float) y + 0.5f - centre) < beyondBezel)
                outside.setPixelAt (x, y, kGround);
    return ovui::test::inkBounds (outside, outside.getBounds(), kGround, 40);
}

/** The direction from the centre to the pointer: the mean position of the darkest pixels of the cap. */
juce::Point<float> pointerDirection (const juce::Image& image, float k)
{
    const float centre = (float) image.getWidth() * 0.5f;
    juce::Point<float> sum;
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const juce::Point<float> offset ((float) x + 0.5f - centre, (float) y + 0.5f - centre);
            // The radius limit keeps dark pixels beyond the cap out of the mean.
            if (offset.getDistanceFromOrigin() < 12.5f * k && image.getPixelAt (x, y).getBrightness() < 0.45f)
            {
                sum += offset;
                ++count;
            }
        }
    }
    // Dividing the sum by its own length gives a unit vector, with y growing downwards. With no
    // dark pixel the result is (0, 0), which fits none of the expected directions.
    return count == 0 ? juce::Point<float>() : sum / sum.getDistanceFromOrigin();
}

TEST (KnobPainter, NoValueRingAtTheMinimum)
{
    EXPECT_TRUE (ringBounds (paintKnob (55.0f, 0.0f), 1.0f).isEmpty());
    // One per cent is a sweep of only 2.7 degrees, yet it must already leave visible ink.
    EXPECT_FALSE (ringBounds (paintKnob (55.0f, 0.01f), 1.0f).isEmpty());
}

TEST (KnobPainter, FullRingSizeFollowsTheKnobBetweenTheLimits)
{
    // A full sweep reaches three, nine and twelve o'clock, so its width is the ring's diameter.
    for (float side : { 10.0f, 22.0f, 40.0f, 55.0f, 100.0f })
    {
        const float k = scaleFor (side);
        const auto ring = ringBounds (paintKnob (side, 1.0f), k);
        // The centre line has a diameter of 42 and the stroke is 2.7 wide, so a side of 55 gives
        // 44.7 and a side of 22 gives 17.9.
        EXPECT_NEAR ((float) ring.getWidth(), 42.0f * k + 2.7f * k, 2.0f) << side;
        EXPECT_NEAR ((float) ring.getCentreX(), 70.0f, 1.0f) << side;
        EXPECT_NEAR ((float) ring.getY(), 70.0f - 21.0f * k - 1.35f * k, 1.0f) << side;
    }
}

TEST (KnobPainter, RingEndsAtThePointer)
{
    struct Case
    {
        float proportion;
        juce::Point<float> direction;
    };
    const Case cases[] = {
        { 0.0f, { -0.7071f, 0.7071f } }, // down-left
        { 0.5f, { 0.0f, -1.0f } },       // straight up
        { 1.0f, { 0.7071f, 0.7071f } },  // down-right
    };
    for (const auto& c : cases)
    {
        const auto direction = pointerDirection (paintKnob (55.0f, c.proportion), 1.0f);
        EXPECT_NEAR (direction.x, c.direction.x, 0.08f) << c.proportion;
        EXPECT_NEAR (direction.y, c.direction.y, 0.08f) << c.proportion;
    }

    // At mid-range the ring runs from the start to twelve o'clock and stops there.
    const auto half = ringBounds (paintKnob (55.0f, 0.5f), 1.0f);
    // The end of the stroke may reach half its width, 1.35, past the centre line.
    EXPECT_NEAR ((float) half.getRight(), 70.0f + 1.35f, 1.5f);
    EXPECT_NEAR ((float) half.getY(), 70.0f - 22.35f, 1.0f);
}

TEST (KnobPainter, DisabledKnobsArePaler)
{
    const auto enabled = paintKnob (55.0f, 1.0f, true);
    const auto disabled = paintKnob (55.0f, 1.0f, false);
    // Nine o'clock on the ring, and the pointer half-way along its length.
    const auto ringEnabled = enabled.getPixelAt (70 - 21, 70);
    const auto ringDisabled = disabled.getPixelAt (70 - 21, 70);
    EXPECT_GT (ringDisabled.getBrightness(), ringEnabled.getBrightness() + 0.1f);
    // At the maximum the pointer aims down-right, so the offset (5, 5) lies on it, about 7 pixels
    // from the centre.
    EXPECT_TRUE (ovui::test::near (disabled.getPixelAt (70 + 5, 70 + 5), juce::Colour (0xFF8F8A7E), 14));
    EXPECT_LT (enabled.getPixelAt (70 + 5, 70 + 5).getBrightness(), 0.4f);
}

TEST (KnobPainter, TintsFollowTheAccentHue)
{
    // The inner scope ends the Graphics before the pixels are read.
    juce::Image image (juce::Image::ARGB, 140, 140, true);
    {
        juce::Graphics g (image);
        g.fillAll (kGround);
        ovui::knobs::knurledDome (g, { 42.5f, 42.5f, 55.0f, 55.0f }, 1.0f, kStart, kEnd, juce::Colour (0xFF2050E0), true);
    }
    const auto blueRing = image.getPixelAt (70 - 21, 70);
    EXPECT_GT (blueRing.getBlue(), blueRing.getRed() + 20);

    // The same pixel under the default accent leans the other way, so the hue cannot be fixed in
    // the painter.
    const auto goldRing = paintKnob (55.0f, 1.0f).getPixelAt (70 - 21, 70);
    EXPECT_GT (goldRing.getRed(), goldRing.getBlue() + 20);
}
} // namespace
