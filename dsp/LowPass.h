#pragma once

#include "dsp/EngineParameters.h"
#include "dsp/PairBiquad.h"
#include "dsp/simd/Kernels.h"

namespace velt
{
/** Gentle stereo low pass: a bilinear first-order section for 6 dB per octave or a
    Butterworth second-order section for 12 dB per octave, never both. */
class LowPass
{
public:
    /** Designs both sections for the current settings at the new rate and clears the states. */
    void prepare (double sampleRate, const simd::Kernels& kernels) noexcept;

    /** Redesigns both sections when the settings moved; clears the state only when the stage
        is switched or its slope changes, as the sections' states then belong to another filter. */
    void setParameters (const LowPassParameters& parameters) noexcept;

    /** One stereo sample, as a chunk of one. */
    void process (float& left, float& right) noexcept;

    /** n pairs in place, each lane a float sample held as a double, with the states held in
        registers over the run. */
    void process (Double2* samples, int n) noexcept;

    void clearState() noexcept;

    bool isOn() const noexcept { return settings.on; }

private:
    void design() noexcept;

    LowPassParameters settings;
    double sampleRate = 48000.0;
    const simd::Kernels* kernels = &simd::kernelsForThisMachine();
    // (1 + z^-1) / (1 + z^-1): passes the signal unchanged until the first design.
    double onePoleB = 1.0, onePoleA = 1.0;
    Double2 previousInput, previousOutput;
    PairBiquad biquad;
    StereoBiquadState biquadState;
};
} // namespace velt
