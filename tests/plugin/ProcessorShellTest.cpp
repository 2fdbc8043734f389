#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

Layout layoutOf (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    Layout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}
} // namespace

TEST (ProcessorShell, AnswersTheHostsQuestions)
{
    OrvaleVeltraneProcessor processor;
    EXPECT_EQ (processor.getName(), "Orvale Veltrane");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 0.05);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST (ProcessorShell, OneEmptyProgramThatCannotBeChanged)
{
    OrvaleVeltraneProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
}

TEST (ProcessorShell, AcceptsIdenticalLayoutsOfOneToTwelveChannels)
{
    OrvaleVeltraneProcessor processor;
    const auto discrete = [] (int n) { return juce::AudioChannelSet::discreteChannels (n); };
    const struct
    {
        Layout layout;
        bool accepted;
        const char* what;
    } cases[] = {
        { layoutOf (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()), true, "stereo" },
        { layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono()), true, "mono" },
        { layoutOf (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono()), false, "stereo to mono" },
        { layoutOf (juce::AudioChannelSet::disabled(), juce::AudioChannelSet::disabled()), false, "disabled" },
        { layoutOf (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled()), false, "no output" },
        { layoutOf (discrete (12), discrete (12)), true, "12 channels" },
        { layoutOf (discrete (13), discrete (13)), false, "13 channels" },
        { layoutOf (juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1()), true, "5.1" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (c.layout), c.accepted) << c.what;
}

TEST (ProcessorShell, ReportsItsLatencyOnceAfterPreparation)
{
    struct LatencyCounter : juce::AudioProcessorListener
    {
        int latencyChanges = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            latencyChanges += details.latencyChanged ? 1 : 0;
        }
    } counter;

    OrvaleVeltraneProcessor processor;
    processor.addListener (&counter);
    processor.prepareToPlay (44100.0, 512);
    EXPECT_EQ (processor.getLatencySamples(), 128);
    processor.prepareToPlay (96000.0, 512);
    EXPECT_EQ (processor.getLatencySamples(), 128);
    EXPECT_EQ (counter.latencyChanges, 1);
    processor.removeListener (&counter);
}
