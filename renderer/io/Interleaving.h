#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Spreads frames of interleaved samples over the first channels of block, from start. */
void deinterleave (const float* interleaved, int frames, int channels, juce::AudioBuffer<float>& block, int start);

/** Gathers count samples from first of every channel of block into interleaved frames. */
void interleave (const juce::AudioBuffer<float>& block, int first, int count, float* interleaved);
