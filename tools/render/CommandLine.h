#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** What one invocation of the renderer asks for. */
struct RenderRequest
{
    juce::File input, output;
    juce::String preset;
    std::vector<std::pair<juce::String, juce::String>> settings;
    juce::File stateFile, saveStateFile, demoFile;
    int blockSize = 512;
    bool listParameters = false;
    bool floatOutput = false;
    bool keepLatency = false;
    bool quiet = false;
    bool help = false;
};

/** Parses the arguments (without the program name). On failure the result holds one line
    that tells the user what is wrong. */
juce::Result parseCommandLine (const juce::StringArray& arguments, RenderRequest& request);

juce::String usageText();
