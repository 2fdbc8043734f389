#pragma once

#include "tests/dsp/reference/Biquad.h"

#include <array>

namespace velt::reference
{
/** Gentle stereo low pass: a bilinear first-order section for 6 dB per octave or a
    Butterworth second-order section for 12 dB per octave, never both. */
class LowPass
{
public:
    /** Designs both sections for the current settings at the new rate and clears the states. */
    void prepare (double sampleRate) noexcept;

    /** Redesigns both sections; never clears state. */
    void setParameters (bool on, float frequencyHz, int slopeDbPerOctave) noexcept;

    void process (float& left, float& right) noexcept;

    void clearState() noexcept;

    bool isOn() const noexcept { return on; }

private:
    struct FirstOrderState
    {
        double previousInput = 0.0, previousOutput = 0.0;
    };

    void design() noexcept;
    double processFirstOrder (FirstOrderState& state, double x) const noexcept;
    float processChannel (int channel, float x) noexcept;

    bool on = true;
    float frequency = 16000.0f;
    int slope = 12;
    double sampleRate = 48000.0;
    // (1 + z^-1) / (1 + z^-1): passes the signal unchanged until the first design.
    double onePoleB = 1.0, onePoleA = 1.0;
    std::array<FirstOrderState, 2> onePoleStates;
    BiquadCoefficients biquad;
    std::array<BiquadState, 2> biquadStates;
};
} // namespace velt::reference
