#include "plugin/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdint>

// Any block a host hands back is restored, saved again and restored once more: the second
// round trip must not crash either, whatever the first one made of the input.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static juce::ScopedJuceInitialiser_GUI juce;
    static OrvaleVeltraneProcessor processor;

    processor.setStateInformation (data, static_cast<int> (size));
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    return 0;
}
