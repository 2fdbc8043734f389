#pragma once

#include "dsp/BiasedSaturator.h"
#include "dsp/ColourFilterKernels.h"
#include "dsp/EngineParameters.h"
#include "dsp/PairBiquad.h"
#include "dsp/simd/Kernels.h"

namespace velt
{
/** Tape colour: head-bump shelf, biased tanh saturation, a high-band compressor shared by both
    channels that tames loud treble as drive rises, the speed's treble shelf and a 15 Hz high pass. */
class TapeStage
{
public:
    /** Designs the fixed filters and the current speed at the new rate; clears all state. */
    void prepare (double sampleRate, const simd::Kernels& kernels) noexcept;

    /** Recomputes drive and shelves when the settings moved; clears the state only when the
        stage is switched or runs at the other speed. */
    void setParameters (const TapeParameters& parameters) noexcept;

    /** One stereo sample, as a chunk of one. */
    void process (float& left, float& right) noexcept;

    /** n pairs in place, each lane a float sample held as a double, with the states held in
        registers over the run. */
    void process (Double2* samples, int n) noexcept;

    /** Clears the filters and the band split, empties the envelope and restores unity high-band gain. */
    void clearState() noexcept;

    float getHighBandGain() const noexcept { return highBand.gain; }

private:
    /** Drive and shelves for the settings at the rate. */
    void design() noexcept;

    TapeParameters settings;
    double sampleRate = 48000.0;
    BiasedSaturator saturator;
    const simd::Kernels* kernels = &simd::kernelsForThisMachine();
    PairBiquad headBump;
    StereoBiquadState headBumpState;
    colourFilters::TapeHighBand highBand;
};
} // namespace velt
