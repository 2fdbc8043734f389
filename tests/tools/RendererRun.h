#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Runs the renderer binary as a user would and collects what it printed. */
struct RendererRun
{
    int exitCode = -1;
    juce::String output;

    static RendererRun run (const juce::StringArray& arguments);
};

/** A scratch folder that is removed with everything in it when the test ends. */
struct ScratchFolder
{
    ScratchFolder();
    ~ScratchFolder();
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder;
};

juce::AudioBuffer<float> makeNoise (int channels, int samples, juce::uint32 seed);
void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits = 24);
juce::AudioBuffer<float> readAudio (const juce::File& file, double* sampleRate = nullptr);
