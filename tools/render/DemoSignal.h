#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The built-in demo: music-like material (chords, bass, drums, a noise bed and sibilant bursts)
    carrying a steady comb on the harmonics of 375 Hz, well above its spectral neighbours, as a
    block-based generator running at 48 kHz with 128-sample blocks would leave it. */
struct DemoSignal
{
    static constexpr double kSampleRate = 48000.0;
    static constexpr double kSeconds = 8.0;
    static constexpr double kCombFundamental = 375.0;

    static juce::AudioBuffer<float> generate();
};
