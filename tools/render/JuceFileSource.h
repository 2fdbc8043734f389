#pragma once

#include "tools/render/AudioSource.h"

#include <juce_core/juce_core.h>

#include <memory>

/** Opens a WAV, AIFF or FLAC file with 1 to 12 channels; on failure the result says why. */
juce::Result openAudioSource (const juce::File& file, std::unique_ptr<AudioSource>& source);
