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
    /** Sees each block as read from the file, before processing; numSamples of it are the file's. */
    std::function<void (const juce::AudioBuffer<float>& block, int numSamples)> inputRead;
    /** Called after each block with the input position one past its last sample. */
    std::function<void (juce::int64 end)> afterBlock;
    /** Sees the samples of each block that go to the writer. */
    std::function<void (const juce::AudioBuffer<float>& block, int first, int count)> outputWritten;
    std::function<void (double fraction)> progress;
};

/** Gives the processor a main bus layout with the given number of channels on both sides. */
juce::Result setChannelCount (juce::AudioProcessor& processor, int numChannels);

/** Runs the whole of reader through the processor and writes as many samples as the input has.
    With latency compensation the output lines up with the input: the first latency samples of the
    processor's output are dropped and the tail is flushed with silence. Blocks are at most
    blockSize long and also end on every whole second of input, so readings taken at those
    seconds do not depend on the block size. */
juce::Result renderThrough (juce::AudioProcessor& processor, juce::AudioFormatReader& reader,
                            juce::AudioFormatWriter& writer, const RenderOptions& options);
