#include "tests/hosting/VirtualDisplay.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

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

// The display must exist before JUCE starts, in the host and in the plug-ins it loads.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    if (onlyListing (argc, argv))
        return RUN_ALL_TESTS();

    VirtualDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
