#pragma once

#include "dsp/EngineParameters.h"
#include "dsp/PairBiquad.h"
#include "dsp/simd/Kernels.h"

namespace velt
{
/** Broad low and high shelves for the final tonal balance; at 0 dB both are identities. */
class BaxandallEq
{
public:
    /** Designs both shelves for the current settings at the new rate and clears the states. */
    void prepare (double sampleRate, const simd::Kernels& kernels) noexcept;

    /** Redesigns both shelves when the settings moved; clears the state only when the stage is
        switched. */
    void setParameters (const EqParameters& parameters) noexcept;

    /** One stereo sample, as a chunk of one. */
    void process (float& left, float& right) noexcept;

    /** n pairs in place, each lane a float sample held as a double, with the states held in
        registers over the run; a shelf at 0 dB at rest is skipped, as it would pass the
        samples unchanged. */
    void process (Double2* samples, int n) noexcept;

    void clearState() noexcept;

    bool isOn() const noexcept { return settings.on; }

private:
    void design() noexcept;

    EqParameters settings;
    double sampleRate = 48000.0;
    const simd::Kernels* kernels = &simd::kernelsForThisMachine();
    // The low shelf, then the high shelf.
    PairBiquad shelves[2];
    bool lowShelfFlat = true, highShelfFlat = true;
    StereoBiquadState states[2];
};
} // namespace velt
