#pragma once

#include "dsp/EngineParameters.h"
#include "plugin/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** Reads the parameter tree into an engine settings record through the tree's atomic raw values,
    one per row of the parameter table. The atomics are looked up once, so reading allocates
    nothing and is safe on the audio thread. */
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
    float valueAt (size_t index) const noexcept { return raw[index]->load (std::memory_order_relaxed); }

    std::array<const std::atomic<float>*, velt::kParameterCount> raw {};
};
