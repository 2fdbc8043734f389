#include "tests/support/TestDisplay.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace
{
bool onlyListing (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp (argv[i], "--gtest_list_tests") == 0)
            return true;
    return false;
}
} // namespace

// The processor starts timers and posts asynchronous updates, so every test runs with a message
// manager whose loop the tests pump themselves. The display must exist before JUCE starts, in
// the test and in any plug-in it loads; the build lists the tests without one.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    if (onlyListing (argc, argv))
        return RUN_ALL_TESTS();

    if (! prepareTestDisplay())
    {
        std::fprintf (stderr, "could not give the tests the display they need\n");
        return 1;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
