#pragma once

#include "dsp/EngineParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** Reads the parameter tree into an engine settings record through the tree's atomic raw values.
    The atomics are looked up once, so reading allocates nothing and is safe on the audio thread. */
class EngineParameterReader
{
public:
    explicit EngineParameterReader (juce::AudioProcessorValueTreeState& tree);

    velt::EngineParameters read() const noexcept;

    /** The current choice of `preset`, truncated to an index. */
    int presetIndex() const noexcept;

    /** Writes the live values of the settings no factory preset touches (bypass, delta
        listening, de-clipping, harmonic restore) into settings. */
    void readSettingsNoPresetTouches (velt::EngineParameters& settings) const noexcept;

private:
    struct Raw
    {
        const std::atomic<float>* value = nullptr;

        float get() const noexcept { return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f; }
        bool on() const noexcept { return get() > 0.5f; }
    };

    Raw preset, deClipOn, gridOn, gridF0, gridStart, gridWidthMode, gridBandwidth, gridQ, gridThreshold,
        gridMaxCut, gridSpeed, gridHold, deEssOn, deEssThreshold, deEssFreq, deEssDepth, lpfOn, lpfFreq,
        lpfSlope, transformerOn, transformerType, transformerDrive, tapeOn, tapeSpeed, tapeDrive, eqOn,
        eqLowFreq, eqLowGain, eqHighFreq, eqHighGain, restoreOn, restoreAmount, totalCap, outputTrim,
        bypassOn, deltaListenOn;
};
