#pragma once

#include "tests/dsp/reference/BiasedSaturator.h"
#include "tests/dsp/reference/Biquad.h"
#include "dsp/EngineParameters.h"

#include <array>

namespace velt::reference
{
/** Output-transformer colour: biased tanh saturation followed by the model's low and high
    shelves and an 18 Hz high pass against the bias's DC. */
class TransformerStage
{
public:
    /** Designs the fixed high pass and the current model at the new rate; clears the states. */
    void prepare (double sampleRate) noexcept;

    /** Recomputes drive and shelves; never clears state. */
    void setParameters (const TransformerParameters& parameters) noexcept;

    void process (float& left, float& right) noexcept;

    void clearState() noexcept;

    float getDriveGain() const noexcept { return saturator.driveGain; }
    double getNormaliser() const noexcept { return saturator.normaliser; }

private:
    struct Channel
    {
        BiquadState lowShelf, highShelf, highPass;
    };

    float processChannel (Channel& channel, float x) const noexcept;

    TransformerParameters settings;
    double sampleRate = 48000.0;
    BiasedSaturator saturator;
    BiquadCoefficients lowShelf, highShelf, highPass;
    std::array<Channel, 2> channels;
};
} // namespace velt::reference
