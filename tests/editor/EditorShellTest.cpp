/*
 * Works the editor's window and controls with simulated clicks and drags, then checks sizes,
 * visibility and parameter values. Settings travel both ways: a control writes to the processor's
 * parameters, and a host change comes back to the controls, in some tests after the message loop
 * has run. The expanded state lives in the processor, so tests can set it before open() and a
 * later editor finds it again. References to an editor end with the next open(), which replaces
 * it.
 */
#include "tests/editor/EditorTestSupport.h"

#include "plugin/Parameters.h"

using editortest::EditorFixture;

namespace
{
using EditorShell = EditorFixture;

TEST_F (EditorShell, DetailButtonSwitchesSizesAndTheNextEditorKeepsTheChoice)
{
    auto& e = open();
    EXPECT_EQ (e.getWidth(), 1120);
    EXPECT_EQ (e.getHeight(), 512);
    EXPECT_EQ (e.topBar.detailButton.getButtonText(), "DETAIL");
    EXPECT_FALSE (e.bandGraph.isVisible());

    click (e.topBar.detailButton);
    EXPECT_EQ (e.getWidth(), 1340);
    EXPECT_EQ (e.getHeight(), 972);
    EXPECT_EQ (e.topBar.detailButton.getButtonText(), "COMPACT");
    EXPECT_TRUE (e.bandGraph.isShowing());
    EXPECT_TRUE (processor.isUiExpanded());

    // The first editor is gone from here on, so `e` must not be used again. The size of the new
    // one comes from the processor.
    auto& next = open();
    EXPECT_EQ (next.getHeight(), 972);
    EXPECT_EQ (next.topBar.detailButton.getButtonText(), "COMPACT");

    click (next.topBar.detailButton);
    EXPECT_EQ (next.getBounds().getHeight(), 512);
    EXPECT_EQ (next.topBar.detailButton.getButtonText(), "DETAIL");
    EXPECT_FALSE (processor.isUiExpanded());
}

TEST_F (EditorShell, WindowFitsTheDisplayAndThePageScrolls)
{
    struct Case
    {
        int displayWidth, displayHeight;
        bool expanded;
        int width, height;
    };
    // The window takes the page size, limited to the display less 48 in width and 96 in height,
    // but never below 800 x 320. A 1600 x 1000 display thus gives 1340 x 904 for the detail view.
    // The last two cases sit on the edge: 848 x 416 gives exactly 800 x 320, and one more pixel
    // each way gives 801 x 321.
    const Case cases[] = {
        { 1600, 1000, false, 1120, 512 }, { 1600, 1000, true, 1340, 904 }, { 800, 1000, true, 800, 904 },
        { 1600, 400, false, 1120, 320 },  { 848, 416, true, 800, 320 },    { 849, 417, true, 801, 321 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.displayWidth) + " x " + juce::String (c.displayHeight));
        processor.setUiExpanded (c.expanded);
        // Captures the case by value, so the query does not depend on the loop variable for as
        // long as the editor keeps it.
        auto& e = open ([c] { return std::optional<juce::Rectangle<int>> ({ 0, 0, c.displayWidth, c.displayHeight }); });
        EXPECT_EQ (e.getWidth(), c.width);
        EXPECT_EQ (e.getHeight(), c.height);
        // The page keeps its full size in a smaller window, which leaves the rest to be reached by
        // scrolling.
        EXPECT_GE (e.scrollHost.page.getWidth(), c.expanded ? 1340 : 1120);
        EXPECT_GE (e.scrollHost.page.getHeight(), c.expanded ? 972 : 512);
    }

    processor.setUiExpanded (true);
    // With no known display there is nothing to fit into, so the window takes the full page size.
    auto& withoutDisplay = open ([] { return std::optional<juce::Rectangle<int>>(); });
    EXPECT_EQ (withoutDisplay.getWidth(), 1340);
    EXPECT_EQ (withoutDisplay.getHeight(), 972);
}

TEST_F (EditorShell, LargerWindowShowsMorePageWithoutMovingControls)
{
    auto& e = open();
    const auto knobBounds = e.thresholdKnob.getBounds();
    e.setSize (1600, 800);
    EXPECT_EQ (e.scrollHost.page.getWidth(), 1600);
    EXPECT_EQ (e.thresholdKnob.getBounds(), knobBounds);
    // The page grows to 1600, but the top bar stays at the 832 it has in the compact layout.
    EXPECT_EQ (e.topBar.getWidth(), 1120 - 288);
}

TEST_F (EditorShell, SlotButtonsRecallAndCopyTheSettings)
{
    auto& e = open();
    // Slot A is active at the start, so this changes A, and the copy then puts 12 into B without
    // leaving A.
    setAsHost (processor, "gridThreshold", 12.0f);
    click (e.topBar.copyButton);
    EXPECT_TRUE (e.topBar.aButton.getToggleState());
    EXPECT_FLOAT_EQ (valueOf (processor, "gridThreshold"), 12.0f);

    click (e.topBar.bButton);
    EXPECT_TRUE (e.topBar.bButton.getToggleState());
    EXPECT_FALSE (e.topBar.aButton.getToggleState());
    EXPECT_FLOAT_EQ (valueOf (processor, "gridThreshold"), 12.0f) << "B holds the copy of A";

    // B is active now. Its 30 must survive the trip to A, which still holds 12, and back.
    setAsHost (processor, "gridThreshold", 30.0f);
    click (e.topBar.aButton);
    EXPECT_FLOAT_EQ (valueOf (processor, "gridThreshold"), 12.0f);
    click (e.topBar.bButton);
    EXPECT_FLOAT_EQ (valueOf (processor, "gridThreshold"), 30.0f);
    EXPECT_EQ (processor.abState.getActiveSlot(), 1);
}

TEST_F (EditorShell, ReturnToOutputEndsDelta)
{
    auto& e = open();
    // The second round starts with delta already off, which shows that the button sets the value
    // to 0 and does not toggle it.
    for (const float delta : { 1.0f, 0.0f })
    {
        setAsHost (processor, "deltaListen", delta);
        click (e.returnButton);
        EXPECT_EQ (valueOf (processor, "deltaListen"), 0.0f);
    }
}

TEST_F (EditorShell, PresetChosenInTheBoxWritesThePreset)
{
    auto& e = open();
    // Item ids in the box start at 1, so id 3 stands for preset 2. The pump afterwards lets the
    // processor finish updates it posted.
    e.presetBox.setSelectedId (3, juce::sendNotificationSync);
    pumpMessages (200);

    // A second processor with the same preset applied directly supplies the expected values, so
    // the test needs no table of its own.
    OrvaleVeltraneProcessor reference;
    reference.applyFactoryPreset (2);
    EXPECT_EQ ((int) valueOf (processor, "preset"), 2);
    for (auto* parameter : reference.getParameters())
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        if (withId->paramID == "preset")
            continue;
        SCOPED_TRACE (withId->paramID);
        // getValue() is the normalised value from 0 to 1, which allows one comparison for
        // parameters of different ranges.
        EXPECT_FLOAT_EQ (processor.apvts.getParameter (withId->paramID)->getValue(), parameter->getValue());
    }
}

TEST_F (EditorShell, KnobsAndParametersMoveEachOther)
{
    processor.setUiExpanded (true);
    auto& e = open();
    const float before = valueOf (processor, "gridThreshold");
    // Screen y grows downwards, so -60 is a drag upwards and must raise the value.
    drag (e.thresholdKnob.slider, { 0.0f, -60.0f });
    const float after = valueOf (processor, "gridThreshold");
    EXPECT_GT (after, before);
    EXPECT_FLOAT_EQ ((float) e.detailThresholdKnob.slider.getValue(), after) << "both controls share the parameter";

    setAsHost (processor, "gridMaxCut", 7.0f);
    pumpMessages (50);
    EXPECT_NEAR (e.maxCutKnob.slider.getValue(), 7.0, 1e-4);
    EXPECT_NEAR (e.detailMaxCutKnob.slider.getValue(), 7.0, 1e-4);
}

TEST_F (EditorShell, ModuleTabsShowOnePageAtATime)
{
    processor.setUiExpanded (true);
    auto& e = open();
    auto visiblePages = [&e]
    {
        juce::Array<int> pages;
        // isShowing() also needs the parents to be visible, so the first knob stands in for its
        // whole page.
        for (int p = 0; p < OrvaleVeltraneEditor::kModuleCount; ++p)
            if (e.modulePanels[(size_t) p].knobs.front()->isShowing())
                pages.add (p);
        return pages;
    };
    EXPECT_EQ (visiblePages(), juce::Array<int> { 0 });
    EXPECT_TRUE (e.moduleTabs[0].getToggleState());

    setAsHost (processor, "tapeDrive", 80.0f);
    click (e.moduleTabs[2]);
    // A second click on the selected tab must leave it selected and not switch its page off.
    click (e.moduleTabs[2]);
    EXPECT_EQ (visiblePages(), juce::Array<int> { 2 });
    EXPECT_TRUE (e.moduleTabs[2].getToggleState());
    EXPECT_FALSE (e.moduleTabs[0].getToggleState());
    EXPECT_NEAR (e.modulePanels[2].knobs[1]->slider.getValue(), 80.0, 1e-3) << "hidden pages follow their parameters";

    click (e.topBar.detailButton);
    EXPECT_TRUE (visiblePages().isEmpty());
    EXPECT_FALSE (e.moduleTabs[2].isVisible());
    e.setSize (1600, 1200);
    EXPECT_TRUE (visiblePages().isEmpty()) << "a tall compact window shows no module page below the main page";
    // Returning to the detail view brings back page 2, so the choice of tab outlasts the compact
    // view.
    click (e.topBar.detailButton);
    EXPECT_EQ (visiblePages(), juce::Array<int> { 2 });
}

TEST_F (EditorShell, NoTwoControlsOfAPageOverlap)
{
    auto& e = open();
    const auto expectNoOverlap = [&e] (const juce::String& view)
    {
        std::vector<juce::Component*> shown;
        // Hidden children and those with empty bounds take no room. The rest share one parent, so
        // their bounds can be compared directly.
        for (auto* child : e.scrollHost.page.getChildren())
            if (child->isVisible() && ! child->getBounds().isEmpty())
                shown.push_back (child);
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE (shown[i]->getBounds().intersects (shown[j]->getBounds()))
                    << view << ": " << shown[i]->getBounds().toString() << " over " << shown[j]->getBounds().toString();
    };
    expectNoOverlap ("compact");
    click (e.topBar.detailButton);
    for (int page = 0; page < OrvaleVeltraneEditor::kModuleCount; ++page)
    {
        click (e.moduleTabs[(size_t) page]);
        expectNoOverlap ("detail, module page " + juce::String (page));
    }
}
} // namespace
