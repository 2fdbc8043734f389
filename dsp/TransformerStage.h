#pragma once

#include "dsp/BiasedSaturator.h"
#include "dsp/Biquad.h"
#include "dsp/EngineParameters.h"
#include "dsp/PairBiquad.h"
#include "dsp/simd/Kernels.h"

namespace velt
{
/** Output-transformer colour: biased tanh saturation followed by the model's low and high
    shelves and an 18 Hz high pass against the bias's DC. */
class TransformerStage
{
public:
    /** Designs the fixed high pass and the current model at the new rate; clears the states. */
    void prepare (double sampleRate, const simd::Kernels& kernels) noexcept;

    /** Recomputes drive and shelves when the settings moved; clears the state only when the
        stage is switched or becomes another model. */
    void setParameters (const TransformerParameters& parameters) noexcept;

    /** One stereo sample, as a chunk of one. */
    void process (float& left, float& right) noexcept;

    /** n pairs in place, each lane a float sample held as a double, with the states held in
        registers over the run. */
    void process (Double2* samples, int n) noexcept;

    void clearState() noexcept;

    float getDriveGain() const noexcept { return saturator.driveGain; }
    double getNormaliser() const noexcept { return saturator.normaliser; }

private:
    /** Drive and shelves for the settings at the rate. */
    void design() noexcept;

    TransformerParameters settings;
    double sampleRate = 48000.0;
    BiasedSaturator saturator;
    const simd::Kernels* kernels = &simd::kernelsForThisMachine();
    // The low shelf, the high shelf and the high pass, in the order they filter.
    PairBiquad sections[3];
    StereoBiquadState states[3];
};
} // namespace velt
