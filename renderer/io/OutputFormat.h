#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class AudioSink;
struct OutputFormat;

/** What a sink is opened for. Quality (0 to kMaxLossyQuality) applies to lossy formats, float
    samples to a format that takes them. */
struct SinkSettings
{
    double sampleRate;
    int numChannels;
    bool floatSamples;
    int quality;
    int maxBlockSize;
    /** The frames the sink will be given. */
    juce::int64 lengthInSamples;
};

using SinkOpener = juce::Result (*) (const juce::File& target, const OutputFormat& format, const SinkSettings& settings,
                                     std::unique_ptr<AudioSink>& sink);

/** A file format the renderer writes, chosen by the output's extension, with the sink that
    writes it. */
struct OutputFormat
{
    const char* extension;
    const char* name;
    /** libsndfile's major format and encoding; 0 for WAV, which keeps a writer of its own. */
    int sndfileFormat;
    bool lossy;
    /** On the scale of --quality, 0 to kMaxLossyQuality; lossy formats only. */
    int defaultQuality;
    int maxChannels;
    /** The only rates the format takes; empty when it takes any. */
    std::vector<int> rates;
    /** Whether --float applies: the format holds 32-bit float samples as well as 24-bit ones. */
    bool takesFloatSamples;
    SinkOpener openSink;
};

/** The format for a file's extension (case-insensitive), or null when it is none of them. */
const OutputFormat* findOutputFormat (const juce::File& file);
const OutputFormat* findOutputFormat (const juce::String& extension);

/** ".wav, .aiff, ..." for messages. */
juce::String listOutputExtensions();

/** Whether the format can hold audio of this rate and channel count; the failure says what it takes. */
juce::Result checkFormatFits (const OutputFormat& format, double sampleRate, int numChannels);

constexpr int kMaxLossyQuality = 10;
