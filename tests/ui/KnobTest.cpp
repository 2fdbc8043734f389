/*
 * Exercises the Knob both as a control bound to a real parameter and as a loose one whose id
 * matches no parameter. The fixture sends hand-made mouse events straight to the inner slider and
 * types by setting the text of its value label, so no window or message loop is needed. Results
 * are read back from the parameter, which shows that the whole binding works. The number parser
 * behind typed text also has its own table of cases, and the last tests cover tooltip, suffix and
 * layout.
 */
#include "ToolkitTestSupport.h"

#include "ui/Colours.h"
#include "ui/Knob.h"
#include "ui/LenientNumberParser.h"
#include "ui/LookAndFeel.h"

namespace
{
using namespace ovui;

// The host is a fixture member, so it outlives the knobs that the test bodies create on its
// parameter tree.
struct KnobFixture : test::StyledTest
{
    test::ParameterHost host;

    // Gives the value in the parameter's own units, not normalised. The id must exist, as the
    // pointer is used unchecked.
    float parameterValue (const char* id)
    {
        return host.apvts.getRawParameterValue (id)->load();
    }

    void setParameter (const char* id, float value)
    {
        auto* parameter = host.apvts.getParameter (id);
        // The host-side setter takes a value from 0 to 1, hence the conversion from real units.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Plays one whole gesture from the centre of the slider, moving by the given offset. Negative
    // y is upwards. Modifiers such as Shift are held throughout, with the left button added until
    // the release.
    static void drag (Knob& knob, juce::Point<float> by, juce::ModifierKeys mods = {})
    {
        const auto start = knob.slider.getLocalBounds().getCentre().toFloat();
        knob.slider.mouseDown (test::mouseEvent (knob.slider, start, start, mods.withFlags (juce::ModifierKeys::leftButtonModifier)));
        knob.slider.mouseDrag (test::mouseEvent (knob.slider, start + by, start, mods.withFlags (juce::ModifierKeys::leftButtonModifier)));
        knob.slider.mouseUp (test::mouseEvent (knob.slider, start + by, start, mods));
    }

    static juce::Label& valueBox (Knob& knob)
    {
        for (auto* child : knob.slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return *label;
        // Turns a missing label into a failed test instead of a null reference.
        throw std::runtime_error ("no value box");
    }

    static void type (Knob& knob, const juce::String& text)
    {
        // The synchronous notification runs the listeners before this returns, so a test can read
        // the new value at once.
        valueBox (knob).setText (text, juce::sendNotificationSync);
    }
};

TEST_F (KnobFixture, DraggingTwoHundredTwentyPixelsSweepsTheWholeRange)
{
    Knob knob (host.apvts, "gridThreshold", "Threshold", {});
    knob.setSize (90, 110);

    // Rightward and upward travel add up: the diagonal move counts as 120 + 100 = 220, the same as
    // the straight ones.
    const juce::Point<float> moves[] = { { 0.0f, -220.0f }, { 220.0f, 0.0f }, { 120.0f, -100.0f } };
    for (auto move : moves)
    {
        setParameter ("gridThreshold", 0.0f);
        drag (knob, move);
        EXPECT_FLOAT_EQ (parameterValue ("gridThreshold"), 40.0f) << move.toString();
    }

    // Starts from the 40 left by the loop. Half the travel to the left takes off half the range.
    drag (knob, { -110.0f, 0.0f });
    EXPECT_NEAR (parameterValue ("gridThreshold"), 20.0f, 0.05f);
}

TEST_F (KnobFixture, ShiftDragIsSixTimesFiner)
{
    Knob knob (host.apvts, "gridThreshold", "Threshold", {});
    knob.setSize (90, 110);
    setParameter ("gridThreshold", 0.0f);

    drag (knob, { 0.0f, -220.0f }, juce::ModifierKeys::shiftModifier);
    // One sixth of the full sweep, about 6.67.
    EXPECT_NEAR (parameterValue ("gridThreshold"), 40.0f / 6.0f, 0.05f);

    // Starting from about 6.67, a full sweep would pass the top, so the value stops at 40.
    drag (knob, { 0.0f, -220.0f });
    EXPECT_FLOAT_EQ (parameterValue ("gridThreshold"), 40.0f);
}

TEST_F (KnobFixture, DisabledKnobIgnoresDrags)
{
    Knob knob (host.apvts, "gridThreshold", "Threshold", {});
    knob.setSize (90, 110);
    knob.setEnabled (false);
    drag (knob, { 0.0f, -220.0f });
    // The parameter keeps its default of 4.
    EXPECT_FLOAT_EQ (parameterValue ("gridThreshold"), 4.0f);
}

TEST_F (KnobFixture, DoubleClickReturnsToTheDefault)
{
    Knob knob (host.apvts, "deEssFreq", "Freq", {});
    knob.setSize (90, 110);
    // Moves away from the default first, so that the return to 7000 can be seen.
    setParameter ("deEssFreq", 9000.0f);

    const auto centre = knob.slider.getLocalBounds().getCentre().toFloat();
    knob.slider.mouseDoubleClick (test::mouseEvent (knob.slider, centre, centre, {}, 2));
    EXPECT_FLOAT_EQ (parameterValue ("deEssFreq"), 7000.0f);
}

TEST_F (KnobFixture, TypedValuesGoThroughTheParameter)
{
    Knob knob (host.apvts, "gridThreshold", "Threshold", {});
    knob.setSize (90, 110);

    type (knob, "12.5");
    EXPECT_FLOAT_EQ (parameterValue ("gridThreshold"), 12.5f);
    EXPECT_EQ (valueBox (knob).getText(), "12.5 dB");

    // Input above the range is limited to its maximum.
    type (knob, "75");
    EXPECT_FLOAT_EQ (parameterValue ("gridThreshold"), 40.0f);
}

TEST_F (KnobFixture, UnboundKnobReadsWhatAPersonTypes)
{
    Knob knob (host.apvts, "noSuchParameter", "Loose", {});
    knob.setSize (90, 110);
    EXPECT_EQ (knob.slider.getMinimum(), 0.0);
    EXPECT_EQ (knob.slider.getMaximum(), 10.0);
    // Makes room for negative input. The zero interval leaves the values unstepped.
    knob.slider.setRange (-10.0, 10.0, 0.0);

    struct Case
    {
        const char* typed;
        double expected;
    };
    // The literals are split after the escapes because a hexadecimal escape would otherwise take
    // the following digit 3 as part of itself.
    const Case cases[] = {
        { "\xe2\x88\x92" "3,5 dB", -3.5 },                                  // minus sign, decimal comma
        { "\xe3\x83\xbc\xef\xbc\x93\xef\xbc\x8e\xef\xbc\x95", -3.5 },      // long-vowel mark, full-width digits
        { "Gain 7 dB", 7.0 },
        { "99", 10.0 },
    };
    for (const auto& c : cases)
    {
        // Resets the value so that no case can pass on the result of the one before.
        knob.slider.setValue (1.0);
        type (knob, juce::String::fromUTF8 (c.typed));
        EXPECT_DOUBLE_EQ (knob.slider.getValue(), c.expected) << c.typed;
    }
}

TEST (LenientNumberParser, Cases)
{
    struct Case
    {
        const char* typed;
        double expected;
    };
    const Case cases[] = {
        { "\xe2\x88\x92" "3,5 dB", -3.5 },
        { "\xe3\x83\xbc\xef\xbc\x93\xef\xbc\x8e\xef\xbc\x95", -3.5 },
        { "Gain 12 dB", 12.0 },
        { "\xe2\x80\x93" "2", -2.0 },       // en dash
        { "\xe2\x80\x94" "2", -2.0 },       // em dash
        { "3\xe3\x80\x82" "25", 3.25 },     // ideographic full stop
        { "\xef\xbc\x8b\xef\xbc\x94", 4.0 }, // full-width plus and four
        { "1e1x", 10.0 },
        { "4 and 6", 4.0 },
        { "-", 1.5 },
        { "+", 1.5 },
        { "no number", 1.5 },
        { "", 1.5 },
        { "1e999", 1.5 },
        { "25", 20.0 },
        { "-25", -20.0 },
    };
    // The limits are -20 and 20 and the fallback is 1.5. The first number wins, so "4 and 6" gives
    // 4, and "1e1x" reads the exponent and drops the x. A number out of range is limited, as 25
    // becomes 20, but 1e999 overflows and gives the fallback instead.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (parseLenientNumber (juce::String::fromUTF8 (c.typed), -20.0, 20.0, 1.5), c.expected) << c.typed;

    EXPECT_DOUBLE_EQ (parseLenientNumber ("7", 5.0, 2.0, 0.0), 5.0); // an inverted range collapses onto its start
}

TEST_F (KnobFixture, TooltipNamesTheParameterAndTheGestures)
{
    Knob bound (host.apvts, "gridThreshold", "Threshold", {});
    // The tooltip uses the parameter's full name, not the shorter caption passed to the knob.
    EXPECT_EQ (bound.slider.getTooltip(),
               "Grid Threshold  |  Shift+drag: fine   Click value: type   Double-click: default");
    Knob unbound (host.apvts, "noSuchParameter", "Loose", {});
    EXPECT_EQ (unbound.slider.getTooltip(), "");
}

TEST_F (KnobFixture, SuffixFollowsTheValueText)
{
    Knob knob (host.apvts, "noSuchParameter", "Loose", "st");
    knob.setSize (90, 110);
    // An interval of 1 is what makes the text read 3 without decimals.
    knob.slider.setRange (0.0, 10.0, 1.0);
    knob.slider.setValue (3.0);
    EXPECT_EQ (valueBox (knob).getText(), "3 st");
}

TEST_F (KnobFixture, LayoutPutsTheValueBoxAboveTheCaption)
{
    Knob knob (host.apvts, "gridThreshold", "Threshold", {});
    const auto image = paint (knob, 90, 110);

    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (0, 0, 90, 91));
    // The box fills the last 21 rows of the slider, 70 to 91, leaving 19 rows below for the
    // caption.
    EXPECT_EQ (valueBox (knob).getBounds(), juce::Rectangle<int> (0, 70, 90, 21));
    const auto caption = test::inkBounds (image, { 0, 92, 90, 18 }, juce::Colours::white, 40);
    EXPECT_FALSE (caption.isEmpty());
    EXPECT_NEAR (caption.getCentreX(), 45, 2);
}
} // namespace
