#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** A file format the renderer writes, chosen by the output's extension. */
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
};

/** The format for a file's extension (case-insensitive), or null when it is none of them. */
const OutputFormat* findOutputFormat (const juce::File& file);
const OutputFormat* findOutputFormat (const juce::String& extension);

/** ".wav, .aiff, ..." for messages. */
juce::String listOutputExtensions();

/** Whether the format can hold audio of this rate and channel count; the failure says what it takes. */
juce::Result checkFormatFits (const OutputFormat& format, double sampleRate, int numChannels);

constexpr int kMaxLossyQuality = 10;
