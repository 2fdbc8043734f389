#pragma once

#include "tests/dsp/reference/BiasedSaturator.h"
#include "tests/dsp/reference/Biquad.h"
#include "dsp/EngineParameters.h"

#include <array>

namespace velt::reference
{
/** Tape colour: head-bump shelf, biased tanh saturation, a high-band compressor shared by both
    channels that tames loud treble as drive rises, the speed's treble shelf and a 15 Hz high pass. */
class TapeStage
{
public:
    /** Designs the fixed filters and the current speed at the new rate; clears all state. */
    void prepare (double sampleRate) noexcept;

    /** Recomputes drive and shelves; never clears state. */
    void setParameters (const TapeParameters& parameters) noexcept;

    void process (float& left, float& right) noexcept;

    /** Clears the filters and the band split, empties the envelope and restores unity high-band gain. */
    void clearState() noexcept;

    float getHighBandGain() const noexcept { return hfGain; }

private:
    struct Channel
    {
        BiquadState headBump, highShelf, highPass;
        double split1 = 0.0, split2 = 0.0;
    };

    struct Bands
    {
        double low, high;
    };

    Bands saturateAndSplit (Channel& channel, float x) const noexcept;
    void followHighBand (float detected) noexcept;
    float recombine (Channel& channel, Bands bands) const noexcept;

    TapeParameters settings;
    double sampleRate = 48000.0;
    BiasedSaturator saturator;
    BiquadCoefficients headBump, highShelf, highPass;
    double splitCoefficient = 1.0;
    std::array<Channel, 2> channels;
    float hfEnvelope = 0.0f;
    float hfAttack = 1.0f, hfRelease = 1.0f;
    float hfGain = 1.0f;
    float hfGainCoefficient = 1.0f;
};
} // namespace velt::reference
