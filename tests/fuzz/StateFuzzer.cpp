#include "plugin/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdint>

// Any block a host hands back is restored, saved again and restored once more: the second
// round trip must not crash either, whatever the first one made of the input.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Both live until the process ends: libFuzzer exits from inside its loop, and JUCE's shutdown
    // must not run while static destructors are already tearing down what it would delete.
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    static auto& processor = *new OrvaleVeltraneProcessor();
    juce::ignoreUnused (juce);

    processor.setStateInformation (data, static_cast<int> (size));
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    return 0;
}
