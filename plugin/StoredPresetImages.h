#pragma once

#include "dsp/EngineParameters.h"
#include "plugin/FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace velt
{
using PresetImages = std::array<EngineParameters, kNumFactoryPresets>;

/** The engine settings of every factory preset exactly as the tree's raw values hold them once
    the preset has been written: each value clamped, normalised and read back by its parameter.
    The audio thread runs these while a preset's values are still being written, so the hand-over
    to the live values changes nothing and clears no state. */
PresetImages storedPresetImages (juce::AudioProcessorValueTreeState& tree);
} // namespace velt
