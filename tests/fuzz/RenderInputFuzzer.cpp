#include "tools/render/AudioFiles.h"
#include "tools/render/CommandLine.h"

#include <juce_events/juce_events.h>

#include <cstdint>

namespace
{
/** The input split at zero bytes into command-line arguments. */
juce::StringArray argumentsFrom (const std::uint8_t* data, std::size_t size)
{
    juce::StringArray arguments;
    const auto* text = reinterpret_cast<const char*> (data);
    for (std::size_t start = 0, end = 0; end <= size; ++end)
        if (end == size || data[end] == 0)
        {
            arguments.add (juce::String::fromUTF8 (text + start, static_cast<int> (end - start)));
            start = end + 1;
        }
    return arguments;
}

/** Opens the input as an audio file, as the renderer opens its input, and reads it through. */
void readAsAudioFile (const std::uint8_t* data, std::size_t size)
{
    // In the working folder, which the fuzzing run owns.
    static const auto scratch = juce::File::getCurrentWorkingDirectory().getChildFile ("fuzzed-input.wav");
    scratch.replaceWithData (data, size);

    std::unique_ptr<juce::AudioFormatReader> reader;
    if (openAudioInput (scratch, reader).failed())
        return;
    juce::AudioBuffer<float> block (static_cast<int> (reader->numChannels), 4096);
    for (juce::int64 position = 0; position < std::min<juce::int64> (reader->lengthInSamples, 1 << 16); position += 4096)
        reader->read (&block, 0, block.getNumSamples(), position, true, true);
}
} // namespace

// One input serves both parsers: as arguments and as the bytes of an input file.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Lives until the process ends: libFuzzer exits from inside its loop, and JUCE's shutdown must
    // not run while static destructors are already tearing down what it would delete.
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);

    RenderRequest request;
    parseCommandLine (argumentsFrom (data, size), request);
    readAsAudioFile (data, size);
    return 0;
}
