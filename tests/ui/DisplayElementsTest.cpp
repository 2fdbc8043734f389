/*
 * Checks the passive display elements by painting them on white and measuring where their ink
 * falls: readouts, bar meters, captions and section headers. Expected positions are worked out
 * from font widths and from the meters' value ranges, then compared within a pixel or so to allow
 * for antialiasing. Readout and meter tests use the StyledTest fixture, while captions and headers
 * are free functions drawn straight into an image. columnsOf turns one image row into a span of a
 * given colour, which serves for bars and rules alike.
 */
#include "ToolkitTestSupport.h"

#include "ui/BarMeter.h"
#include "ui/Caption.h"
#include "ui/Colours.h"
#include "ui/Fonts.h"
#include "ui/Readout.h"

namespace
{
using namespace ovui;

const auto kGround = juce::Colours::white;

using Styled = test::StyledTest;

/** The columns of `row`, from column `from` on, whose pixel is close to `colour`. */
juce::Range<int> columnsOf (const juce::Image& image, int row, juce::Colour colour, int from = 0)
{
    // Only the first and last match are kept, so gaps between them are included in the span. The
    // end is exclusive: matches at 2 and 99 give 2 to 100, and no match gives an empty range.
    int first = -1, last = -1;
    for (int x = from; x < image.getWidth(); ++x)
    {
        if (test::near (image.getPixelAt (x, row), colour, 10))
        {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
}

TEST_F (Styled, ShortReadoutKeepsTheCaptionAndGivesTheValueNoRoom)
{
    Readout readout ("Grid HF", 28.0f);
    readout.value = "12.3";
    const auto image = paint (readout, 120, 30);
    // In 30 rows the top 12 stay blank and the caption falls below them, although a value is set.
    // Adding a note brings ink into those top rows.
    EXPECT_TRUE (test::inkBounds (image, { 0, 0, 120, 12 }, kGround).isEmpty());
    EXPECT_FALSE (test::inkBounds (image, { 0, 12, 120, 18 }, kGround).isEmpty());

    readout.note = "note";
    EXPECT_FALSE (test::inkBounds (paint (readout, 120, 30), { 0, 0, 120, 12 }, kGround).isEmpty());
}

TEST_F (Styled, ReadoutUnitFollowsTheValueSmallerAndMuted)
{
    Readout withUnit ("Grid HF", 28.0f);
    withUnit.value = "12.3";
    withUnit.unit = "dB";
    Readout bare ("Grid HF", 28.0f);
    bare.value = "12.3";

    const auto valueArea = juce::Rectangle<int> (0, 0, 200, 48);
    const auto unitImage = paint (withUnit, 200, 84);
    // The bare readout gives the extent of the value alone; whatever ink lies to the right of it
    // in the other image is the unit.
    const auto valueOnly = test::inkBounds (paint (bare, 200, 84), valueArea, kGround);
    const auto everything = test::inkBounds (unitImage, valueArea, kGround);
    const auto unit = test::inkBounds (unitImage, valueArea.withTrimmedLeft (valueOnly.getRight()), kGround);

    const float valueWidth = Fonts::get().grotesk (28.0f, true, 0.0f).getStringWidthFloat ("12.3");
    EXPECT_EQ (everything.getX(), valueOnly.getX());
    // The unit starts 6 pixels after the value's advance width. The slack covers the blank margin
    // that a glyph has beside its ink.
    EXPECT_GE (unit.getX(), (int) (valueWidth + 6.0f) - 1);
    EXPECT_LE (unit.getX(), (int) (valueWidth + 6.0f) + 3);
    EXPECT_LT (unit.getHeight(), valueOnly.getHeight() * 3 / 4);
    // The unit's baseline sits above the value's.
    EXPECT_LT (unit.getBottom(), valueOnly.getBottom());
}

TEST_F (Styled, HighlightBarIsAsWideAsTheValue)
{
    Readout readout ("Grid HF", 28.0f);
    readout.value = "12.3";
    readout.highlight = true;
    const auto image = paint (readout, 200, 84);
    const float valueWidth = Fonts::get().grotesk (28.0f, true, 0.0f).getStringWidthFloat ("12.3");

    // Row 50, just below the 48 rows that the value occupies at this height.
    const auto bar = columnsOf (image, 84 - 36 + 2, Colours::veltrane);
    EXPECT_EQ (bar.getStart(), 0);
    EXPECT_NEAR (bar.getEnd(), valueWidth, 1.0f);

    // The highlight is still on, but an empty value has no width and so gets no bar.
    readout.value = "";
    EXPECT_TRUE (columnsOf (paint (readout, 200, 84), 84 - 36 + 2, Colours::veltrane).isEmpty());
}

TEST_F (Styled, HorizontalMeterFillsItsTrackByValue)
{
    BarMeter meter; // 0 to 24
    // Each end loses 2.1 pixels, 0.7 and 1.4, which leaves a track of 195.8.
    const float track = 200.0f - 1.4f - 2.8f;
    struct Case
    {
        float value;
        float filled;
    };
    // Values are clamped to the range: -1000 fills nothing and 30 fills everything. In between, 6
    // of 24 fills a quarter, about 49 pixels.
    for (const auto& c : { Case { -1000.0f, 0.0f }, Case { 12.0f, 0.5f }, Case { 30.0f, 1.0f }, Case { 6.0f, 0.25f } })
    {
        meter.value = c.value;
        const auto bar = columnsOf (paint (meter, 200, 20), 10, Colours::veltrane);
        EXPECT_NEAR ((float) bar.getLength(), c.filled * track, 2.5f) << c.value;
        // An empty range reports 0 as its start, which says nothing about where the bar begins.
        if (! bar.isEmpty())
            EXPECT_NEAR (bar.getStart(), 2, 1) << c.value;
    }
}

TEST_F (Styled, CentredMeterGrowsFromZero)
{
    BarMeter meter;
    meter.orientation = BarMeter::centred;
    meter.minimum = -12.0f;
    meter.maximum = 12.0f;
    meter.value = -6.0f;
    const float track = 200.0f - 1.4f - 2.8f;
    const auto image = paint (meter, 200, 20);

    const auto bar = columnsOf (image, 10, Colours::veltrane);
    // -6 lies a quarter of the way from -12 to 12, so the bar runs from 2.1 + 48.95 = 51.05 to the
    // zero point at 2.1 + 97.9 = 100.
    EXPECT_NEAR ((float) bar.getStart(), 2.1f + 0.25f * track, 1.0f);
    EXPECT_NEAR ((float) bar.getEnd(), 2.1f + 0.5f * track, 1.5f);
    // The search skips five columns at each end so that the meter's outline cannot win as the
    // darkest.
    int darkestColumn = 5;
    for (int x = 5; x < 195; ++x)
        if (image.getPixelAt (x, 10).getBrightness() < image.getPixelAt (darkestColumn, 10).getBrightness())
            darkestColumn = x;
    EXPECT_NEAR ((float) darkestColumn + 0.5f, 2.1f + 0.5f * track, 1.0f); // the zero line
}

TEST_F (Styled, VerticalMeterGrowsUpwards)
{
    BarMeter meter;
    meter.orientation = BarMeter::vertical;
    meter.value = 12.0f;
    const auto image = paint (meter, 20, 200);
    // A strip down the middle, away from the outline. At half of the range the bar covers 97.9
    // rows up from 197.9, so its top is at 100.
    const auto bar = test::inkBounds (image, { 8, 3, 4, 194 }, Colours::cream, 40);
    EXPECT_NEAR ((float) bar.getBottom(), 200.0f - 2.1f, 1.0f);
    EXPECT_NEAR ((float) bar.getHeight(), 0.5f * (200.0f - 4.2f), 1.5f);
}

TEST_F (Styled, MarkerCrossesTheWholeMeter)
{
    BarMeter meter;
    meter.value = 3.0f;
    meter.marker = 12.0f;
    meter.showMarker = true;
    const auto image = paint (meter, 200, 20);
    // 12 of 24 puts the marker at column 100. The bar for a value of 3 ends near 27, so the two
    // cannot be confused, and rows 0 and 19 show that the marker also crosses the outline.
    const float markerX = 0.7f + 0.5f * (200.0f - 1.4f);
    for (int row : { 0, 10, 19 })
        EXPECT_TRUE (test::near (image.getPixelAt ((int) markerX, row), Colours::ink, 10)) << row;
}

TEST_F (Styled, MeterColourOverridesTheAccent)
{
    BarMeter meter;
    meter.value = 24.0f;
    meter.colour = juce::Colours::red;
    EXPECT_TRUE (test::near (paint (meter, 200, 20).getPixelAt (100, 10), juce::Colours::red));

    BarMeter plain;
    plain.value = 24.0f;
    plain.setSize (200, 20);
    EXPECT_TRUE (test::near (test::render (plain).getPixelAt (100, 10), Colours::ink)); // no toolkit look
}

TEST (Caption, DrawsCapitals)
{
    auto draw = [] (const juce::String& text)
    {
        juce::Image image (juce::Image::ARGB, 120, 20, true);
        juce::Graphics g (image);
        g.fillAll (kGround);
        drawCaption (g, text, { 0.0f, 0.0f, 120.0f, 20.0f }, juce::Justification::centred, Colours::mute, 11.5f);
        return image;
    };
    const auto lower = draw ("threshold");
    const auto upper = draw ("THRESHOLD");
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ (lower.getPixelAt (x, y), upper.getPixelAt (x, y));
    EXPECT_NEAR (test::inkBounds (upper, upper.getBounds(), kGround).getCentreX(), 60, 2);
}

TEST (SectionHeader, RuleRunsFromTwelvePixelsAfterTheTextToTheEnd)
{
    auto draw = [] (float width)
    {
        juce::Image image (juce::Image::ARGB, 400, 20, true);
        juce::Graphics g (image);
        g.fillAll (kGround);
        drawSectionHeader (g, "Grid", { 10.0f, 0.0f, width, 20.0f });
        return image;
    };
    const float textWidth = Fonts::get().sans (13.0f, true, 0.18f).getStringWidthFloat ("GRID");
    // Ink at 128/255 over the white ground, a mid tone between the two.
    const auto ruleColour = kGround.interpolatedWith (Colours::ink, 0x80 / 255.0f);

    // Starts 3 pixels past the title, because the soft edges of its letters could match the rule's
    // mid tone.
    const int pastText = 10 + (int) textWidth + 3;
    const auto wide = columnsOf (draw (300.0f), 10, ruleColour, pastText);
    EXPECT_NEAR ((float) wide.getStart(), 10.0f + textWidth + 12.0f, 1.0f);
    // The rule ends with the area, 10 + 300.
    EXPECT_EQ (wide.getEnd(), 310);

    // One pixel less than the 12-pixel gap needs, so no length is left for a rule, yet the title
    // must still be drawn.
    const auto narrow = draw (textWidth + 11.0f);
    EXPECT_TRUE (columnsOf (narrow, 10, ruleColour, pastText).isEmpty());
    EXPECT_FALSE (test::inkBounds (narrow, narrow.getBounds(), kGround).isEmpty());
}
} // namespace
