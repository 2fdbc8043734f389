#pragma once

#include "plugin/PluginProcessor.h"
#include "tools/render/AudioFiles.h"
#include "tools/render/CommandLine.h"
#include "tools/render/GridAuto.h"
#include "tools/render/ParameterAutomation.h"
#include "tools/render/RenderAnalysis.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

/** The files one render reads and writes; report and plot are optional. */
struct RenderTargets
{
    juce::File input, output, report, plot;
};

/** One input rendered to one output by a processor of its own. The processor is set up and the
    job opened on the message thread; render() may then run on any one thread; finish() commits
    the output and writes the report and the plot. */
class RenderJob
{
public:
    RenderJob (const RenderTargets& targets, const RenderRequest& request);

    OrvaleVeltraneProcessor& getProcessor() { return processor; }
    const RenderTargets& getTargets() const { return targets; }

    /** Checks the requested automation against the processor's parameters. */
    juce::Result setUpAutomation();

    /** Scores the input for the grid fundamentals and sets gridF0 to the one that fits; the
        scores go into the report. */
    juce::Result fitGrid();
    const std::optional<GridFit>& getGridFit() const { return gridFit; }

    /** Opens the input and the pending output and gives the processor the input's channels. */
    juce::Result open();

    juce::Result render (const std::function<void (double fraction)>& progress);

    /** Moves the output into place, then writes the report and the plot that were asked for. */
    juce::Result finish();

    /** Length, rate and channels of the input, as one phrase. */
    juce::String describeInput() const;
    const RenderAnalysis& getAnalysis() const { return *analysis; }

private:
    /** Frequencies of the bands the grid had in place at the end. */
    std::vector<double> gridHarmonics() const;

    RenderTargets targets;
    const RenderRequest& request;
    OrvaleVeltraneProcessor processor;
    std::vector<AutomationLane> automation;
    std::unique_ptr<juce::AudioFormatReader> reader;
    std::unique_ptr<PendingWavFile> output;
    std::unique_ptr<RenderAnalysis> analysis;
    std::optional<GridFit> gridFit;
};
