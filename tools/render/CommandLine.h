#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** One --automate ID=FROM:TO as typed; the values are checked against the parameter later. */
struct AutomationRequest
{
    juce::String id, from, to;
};

/** What one invocation of the renderer asks for. */
struct RenderRequest
{
    juce::File input, output;
    std::vector<juce::File> batchInputs;
    /** The files --analyse scores without rendering. */
    std::vector<juce::File> analyseInputs;
    juce::File outputFolder;
    juce::String preset;
    std::vector<std::pair<juce::String, juce::String>> settings;
    std::vector<AutomationRequest> automations;
    juce::File stateFile, saveStateFile, demoFile, reportFile, plotFile;
    int blockSize = 512;
    /** Parallel renders in batch mode; 0 uses every core. */
    int jobs = 0;
    bool listParameters = false;
    bool floatOutput = false;
    bool keepLatency = false;
    bool overwrite = false;
    bool plots = false;
    bool quiet = false;
    bool help = false;
    /** Score each input for the grid fundamentals first and render with the one that fits. */
    bool gridAuto = false;
    bool analyse = false;

    bool isBatch() const { return outputFolder != juce::File(); }
};

/** Parses the arguments (without the program name). On failure the result holds one line
    that tells the user what is wrong. */
juce::Result parseCommandLine (const juce::StringArray& arguments, RenderRequest& request);

juce::String usageText();
