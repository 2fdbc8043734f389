#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

struct RenderOptions
{
    int blockSize = 512;
    bool compensateLatency = true;
    /** Called before each block with the position of its first sample, as a host's automation would. */
    std::function<void (juce::int64 position)> beforeBlock;
    std::function<void (double fraction)> progress;
};

/** Gives the processor a main bus layout with the given number of channels on both sides. */
juce::Result setChannelCount (juce::AudioProcessor& processor, int numChannels);

/** Runs the whole of reader through the processor and writes as many samples as the input has.
    With latency compensation the output lines up with the input: the first latency samples of the
    processor's output are dropped and the tail is flushed with silence. */
juce::Result renderThrough (juce::AudioProcessor& processor, juce::AudioFormatReader& reader,
                            juce::AudioFormatWriter& writer, const RenderOptions& options);
