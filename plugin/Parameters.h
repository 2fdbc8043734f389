#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace velt
{
/** The host-visible parameters of the parameter table, in its order. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** The four factory preset names followed by "Custom", in index order. */
juce::StringArray presetChoices();
} // namespace velt
