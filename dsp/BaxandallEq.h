#pragma once

#include "dsp/Biquad.h"

namespace velt
{
/** Broad low and high shelves for the final tonal balance; at 0 dB both are identities. */
class BaxandallEq
{
public:
    /** Designs both shelves for the current settings at the new rate and clears the states. */
    void prepare (double sampleRate) noexcept;

    /** Redesigns both shelves; never clears state. */
    void setParameters (bool on, float lowFrequencyHz, float lowGainDb, float highFrequencyHz, float highGainDb) noexcept;

    void process (float& left, float& right) noexcept;

    void clearState() noexcept;

    bool isOn() const noexcept { return on; }

private:
    void design() noexcept;

    bool on = true;
    float lowFrequency = 100.0f;
    float lowGain = 0.0f;
    float highFrequency = 10000.0f;
    float highGain = 0.0f;
    double sampleRate = 48000.0;
    BiquadCoefficients lowShelf, highShelf;
    StereoBiquadState lowShelfState, highShelfState;
};
} // namespace velt
