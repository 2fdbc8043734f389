#pragma once

#include "dsp/EngineParameters.h"
#include "dsp/MeterSnapshot.h"
#include "dsp/PassThroughDelay.h"
#include "dsp/ZaduvidaEngine.h"
#include "plugin/ABState.h"
#include "plugin/EngineParameterReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

class OrvaleVeltraneProcessor : public juce::AudioProcessor,
                                private juce::Timer,
                                private juce::AsyncUpdater
{
public:
    static constexpr int kLatencySamples = 128;
    static constexpr int kMaxChannels = 12;
    static constexpr int kPresetTimerMilliseconds = 33;

    OrvaleVeltraneProcessor();
    ~OrvaleVeltraneProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;
    using AudioProcessor::processBlockBypassed;
    void setNonRealtime (bool isNonRealtime) noexcept override;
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

    /** Writes a factory preset's values into its 30 parameters (message thread). */
    void applyFactoryPreset (int index);

    /** Sets one parameter from a real value, clamped to its range; unknown IDs are ignored. */
    void setParameterValue (const char* parameterID, float value, juce::NotificationType);

    /** This block's engine settings; a factory preset chosen since the last call is taken from
        its table at once, before the message thread has written its values. */
    velt::EngineParameters readParameters() const;

    bool isUiExpanded() const noexcept { return uiExpanded.load(); }
    void setUiExpanded (bool expanded) noexcept { uiExpanded.store (expanded); }

    juce::AudioProcessorValueTreeState apvts;
    velt::ZaduvidaEngine engine;
    velt::MeterSnapshot meters;
    ovui::ABState abState { { "bypass" } };

private:
    class PresetListener : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit PresetListener (OrvaleVeltraneProcessor& owner);
        ~PresetListener() override;
        void parameterChanged (const juce::String& parameterID, float newValue) override;

    private:
        OrvaleVeltraneProcessor& processor;
    };

    void timerCallback() override;
    void handleAsyncUpdate() override;
    int currentPresetIndex() const noexcept;

    /** Feeds every channel from firstChannel on through the delay and puts out what went in
        128 samples earlier. */
    static void delayChannels (velt::PassThroughDelay& delay, juce::AudioBuffer<float>& buffer, int firstChannel);

    /** Keeps the host-bypass history filled, so switching into the host's bypass continues the
        delayed input without a gap. */
    static void feedHistory (velt::PassThroughDelay& delay, const juce::AudioBuffer<float>& buffer);

    void clearUnusedOutputs (juce::AudioBuffer<float>& buffer) const;
    void resetIfTheRenderingModeChanged() noexcept;

    EngineParameterReader parameterReader { apvts };
    std::atomic<bool> uiExpanded { false };
    std::atomic<bool> applyingPreset { false };
    // Written by state restores, which hosts may run on any thread.
    std::atomic<int> lastPresetIndex { 0 };
    std::unique_ptr<PresetListener> presetListener;
    mutable std::atomic<int> appliedPresetIndex { 0 };
    std::atomic<bool> presetChangePending { false };
    std::atomic<bool> renderingModeChanged { false };
    velt::PassThroughDelay hostBypassDelay, extraChannelDelay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaleVeltraneProcessor)
};
