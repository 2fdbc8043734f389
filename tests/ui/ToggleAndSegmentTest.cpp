/*
 * Tests the two controls for on/off and multiple-choice parameters, Toggle and ChoiceSegment, in
 * both directions. Changes made through the parameter must show in the button states, and clicks
 * must reach the parameter. Clicks are posted as messages, so each one is followed by a short run
 * of the dispatch loop before anything is checked. The remaining tests cover tooltips, the role
 * that selects a button's colours, segment widths and painted accents.
 */
#include "ToolkitTestSupport.h"

#include "ui/ChoiceSegment.h"
#include "ui/Colours.h"
#include "ui/LookAndFeel.h"
#include "ui/Toggle.h"

namespace
{
using namespace ovui;

struct BoundControls : test::StyledTest
{
    test::ParameterHost host;

    // Dereferences the lookup unchecked, so the id must be one from the real layout.
    juce::RangedAudioParameter& parameter (const char* id)
    {
        return *host.apvts.getParameter (id);
    }

    void setFromHost (const char* id, float value)
    {
        parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (value));
    }

    // Collects the on state of each button from left to right, so one comparison shows both which
    // is on and that the others are off.
    static std::vector<bool> onStates (const ChoiceSegment& segment)
    {
        std::vector<bool> states;
        for (auto* button : segment.buttons)
            states.push_back (button->getToggleState());
        return states;
    }
};

TEST_F (BoundControls, ToggleFollowsAndSetsItsParameter)
{
    Toggle toggle (host.apvts, "deltaListen", "DELTA", "danger");
    EXPECT_FALSE (toggle.getToggleState());

    setFromHost ("deltaListen", 1.0f);
    EXPECT_TRUE (toggle.getToggleState());

    toggle.triggerClick();
    // Without this the posted click would not have been handled yet and the old state would still
    // be read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_EQ (parameter ("deltaListen").getValue(), 0.0f);
}

TEST_F (BoundControls, ToggleTooltipAndRole)
{
    Toggle bound (host.apvts, "deltaListen", "DELTA", "danger");
    EXPECT_EQ (bound.getTooltip(), "DELTA  |  Delta Listen");
    EXPECT_EQ (LookAndFeel::roleOf (bound), "danger");

    Toggle unbound (host.apvts, "noSuchParameter", "LOOSE", "accent");
    // With no parameter found, the part after the separator stays empty.
    EXPECT_EQ (unbound.getTooltip(), "LOOSE  |  ");
    unbound.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // A toggle without a parameter still switches its own state.
    EXPECT_TRUE (unbound.getToggleState());
}

TEST_F (BoundControls, DangerToggleThatIsOnShowsTheAccent)
{
    Toggle toggle (host.apvts, "deltaListen", "DELTA", "danger");
    // The point (4, 4) lies inside the border and away from the centred label, so it shows the
    // fill.
    EXPECT_TRUE (test::near (paint (toggle, 90, 28).getPixelAt (4, 4), Colours::cream));
    setFromHost ("deltaListen", 1.0f);
    EXPECT_TRUE (test::near (paint (toggle, 90, 28).getPixelAt (4, 4), Colours::veltrane));
}

TEST_F (BoundControls, SegmentWidthsFollowTheLabelLengths)
{
    // "Fixed BW (Hz)" and "Fixed Q": weights 128.6 and 79.4.
    ChoiceSegment segment (host.apvts, "gridWidthMode", {});
    // Must hold before the buttons are indexed below.
    ASSERT_EQ (segment.buttons.size(), 2);
    EXPECT_EQ (segment.buttons[0]->getButtonText(), "FIXED BW (HZ)");

    struct Case
    {
        int width;
        juce::Rectangle<int> first, second;
    };
    // The weights add up to 208. At that width the boundary is 128.6, rounded to 129, and the
    // first button is one pixel wider so that neighbours overlap by a column. At 416 the boundary
    // is 257.2, giving 257, and at 104 it is 64.3, giving 64. The second button takes the rest, so
    // no pixel is lost to rounding.
    const Case cases[] = {
        { 208, { 0, 0, 130, 28 }, { 129, 0, 79, 28 } },
        { 416, { 0, 0, 258, 28 }, { 257, 0, 159, 28 } },
        { 104, { 0, 0, 65, 28 }, { 64, 0, 40, 28 } },
    };
    for (const auto& c : cases)
    {
        segment.setSize (c.width, 28);
        EXPECT_EQ (segment.buttons[0]->getBounds(), c.first) << c.width;
        EXPECT_EQ (segment.buttons[1]->getBounds(), c.second) << c.width;
    }
}

TEST_F (BoundControls, SegmentShowsExactlyTheHostsChoice)
{
    ChoiceSegment segment (host.apvts, "transformerType", {});
    // The parameter's default is the middle choice, and the segment shows it from construction.
    EXPECT_EQ (onStates (segment), (std::vector<bool> { false, true, false }));

    setFromHost ("transformerType", 2.0f);
    EXPECT_EQ (onStates (segment), (std::vector<bool> { false, false, true }));

    // A normalised value between two choices lands on the nearer one.
    parameter ("transformerType").setValueNotifyingHost (0.2f);
    // With three choices, 0.2 stands for index 0.4, which rounds to 0.
    EXPECT_EQ (onStates (segment), (std::vector<bool> { true, false, false }));
}

TEST_F (BoundControls, ClickingASegmentChoosesIt)
{
    ChoiceSegment segment (host.apvts, "transformerType", { "L", "N1", "N4" });
    // Labels passed to the constructor appear in the tooltip after the parameter's name.
    EXPECT_EQ (segment.buttons[2]->getTooltip(), "Transformer Type  |  N4");

    segment.buttons[2]->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // The raw value of a choice parameter is its index.
    EXPECT_EQ (host.apvts.getRawParameterValue ("transformerType")->load(), 2.0f);
    EXPECT_EQ (onStates (segment), (std::vector<bool> { false, false, true }));

    // Clicking the choice that is already on keeps it on rather than toggling it off.
    segment.buttons[2]->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (onStates (segment), (std::vector<bool> { false, false, true }));
}

TEST_F (BoundControls, SegmentsAreDrawnInTheAccent)
{
    ChoiceSegment segment (host.apvts, "tapeSpeed", {});
    const auto image = paint (segment, 200, 28);
    // The left end belongs to the first segment, which is on by default, and the right end to one
    // that is off.
    EXPECT_TRUE (test::near (image.getPixelAt (4, 4), Colours::veltrane));
    EXPECT_TRUE (test::near (image.getPixelAt (195, 4), Colours::cream));
}
} // namespace
