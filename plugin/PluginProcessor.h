#pragma once

#include "dsp/PassThroughDelay.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class OrvaleVeltraneProcessor : public juce::AudioProcessor,
                                private juce::Timer,
                                private juce::AsyncUpdater
{
public:
    static constexpr int kLatencySamples = 128;
    static constexpr int kMaxChannels = 12;

    OrvaleVeltraneProcessor();
    ~OrvaleVeltraneProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;
    using AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::AudioProcessorValueTreeState apvts;

private:
    void timerCallback() override;
    void handleAsyncUpdate() override;

    /** Feeds every channel through the delay and puts out what went in 128 samples earlier. */
    static void delayChannels (velt::PassThroughDelay& delay, juce::AudioBuffer<float>& buffer,
                               int firstChannel);

    velt::PassThroughDelay hostBypassDelay, extraChannelDelay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaleVeltraneProcessor)
};
