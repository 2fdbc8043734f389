#include "plugin/PluginProcessor.h"
#include "plugin/StateContainer.h"
#include "tools/render/AudioFiles.h"
#include "tools/render/CommandLine.h"
#include "tools/render/DemoSignal.h"
#include "tools/render/MessageLoop.h"
#include "tools/render/OfflineRender.h"
#include "tools/render/ParameterSettings.h"
#include "tools/render/ProgressBar.h"

#include <iostream>

namespace
{
// Two timer periods of the processor, enough for a preset or a switch to "Custom" to settle.
constexpr int kSettleMilliseconds = 80;

int fail (const juce::String& message, int exitCode = 1)
{
    std::cerr << "veltrane-render: " << message << std::endl;
    return exitCode;
}

juce::Result restoreState (OrvaleVeltraneProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.existsAsFile() || ! file.loadFileAsData (data))
        return juce::Result::fail ("cannot read state file '" + file.getFullPathName() + "'");
    if (velt::state::unwrap (data.getData(), static_cast<int> (data.getSize())) == nullptr)
        return juce::Result::fail ("'" + file.getFullPathName() + "' is not a saved state of this plug-in");
    processor.setStateInformation (data.getData(), static_cast<int> (data.getSize()));
    return juce::Result::ok();
}

juce::Result applySettings (OrvaleVeltraneProcessor& processor, const RenderRequest& request)
{
    if (request.stateFile != juce::File())
        if (auto restored = restoreState (processor, request.stateFile); restored.failed())
            return restored;

    if (request.preset.isNotEmpty())
        if (auto chosen = choosePreset (processor.apvts, request.preset); chosen.failed())
            return chosen;
    runMessageLoopFor (kSettleMilliseconds);

    for (const auto& [id, value] : request.settings)
        if (auto set = setParameterFromText (processor.apvts, id, value); set.failed())
            return set;
    runMessageLoopFor (kSettleMilliseconds);
    return juce::Result::ok();
}

int makeDemo (const juce::File& file)
{
    if (auto written = writeWavFile (file, DemoSignal::generate(), DemoSignal::kSampleRate, false); written.failed())
        return fail (written.getErrorMessage());
    std::cerr << "wrote the demo track '" << file.getFullPathName() << "': " << DemoSignal::kSeconds
              << " s at 48 kHz, music with a steady comb on the harmonics of 375 Hz" << std::endl;
    return 0;
}

int render (OrvaleVeltraneProcessor& processor, const RenderRequest& request)
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (auto opened = openAudioInput (request.input, reader); opened.failed())
        return fail (opened.getErrorMessage());
    const int channels = static_cast<int> (reader->numChannels);
    if (auto layout = setChannelCount (processor, channels); layout.failed())
        return fail (layout.getErrorMessage());

    PendingWavFile output (request.output);
    if (auto opened = output.open (reader->sampleRate, channels, request.floatOutput); opened.failed())
        return fail (opened.getErrorMessage());

    ProgressBar bar (! request.quiet);
    RenderOptions options;
    options.blockSize = request.blockSize;
    options.compensateLatency = ! request.keepLatency;
    options.progress = [&bar] (double fraction) { bar.update (fraction); };
    if (auto rendered = renderThrough (processor, *reader, output.getWriter(), options); rendered.failed())
        return fail (rendered.getErrorMessage());
    if (auto committed = output.commit(); committed.failed())
        return fail (committed.getErrorMessage());

    std::cerr << "rendered '" << request.input.getFullPathName() << "' ("
              << juce::String (static_cast<double> (reader->lengthInSamples) / reader->sampleRate, 2) << " s, "
              << reader->sampleRate << " Hz, " << channels << " ch) to '" << request.output.getFullPathName()
              << "' (" << (request.floatOutput ? "32-bit float" : "24-bit") << ", preset "
              << processor.apvts.getParameter ("preset")->getCurrentValueAsText() << ")" << std::endl;
    return 0;
}

int run (const RenderRequest& request)
{
    if (request.help)
    {
        std::cout << usageText();
        return 0;
    }
    if (request.demoFile != juce::File())
        return makeDemo (request.demoFile);

    OrvaleVeltraneProcessor processor;
    if (auto applied = applySettings (processor, request); applied.failed())
        return fail (applied.getErrorMessage(), 2);

    if (request.listParameters)
        std::cout << describeParameters (processor);

    if (request.input != juce::File())
        if (const int rendered = render (processor, request); rendered != 0)
            return rendered;

    if (request.saveStateFile != juce::File())
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        if (auto saved = writeFileAtomically (request.saveStateFile, state); saved.failed())
            return fail (saved.getErrorMessage());
    }
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    RenderRequest request;
    if (auto parsed = parseCommandLine (arguments, request); parsed.failed())
        return fail (parsed.getErrorMessage(), 2);
    return run (request);
}
