#include "tests/editor/WindowManagerAtoms.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// The editor starts timers and the processor posts asynchronous updates, so the tests run with a
// message manager whose loop they pump themselves.
int main (int argc, char** argv)
{
    const WindowManagerAtoms atoms;
    juce::ScopedJuceInitialiser_GUI juce;
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
