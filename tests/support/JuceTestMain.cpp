#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// The processor starts timers and posts asynchronous updates, so every test runs with a message
// manager whose loop the tests pump themselves.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
