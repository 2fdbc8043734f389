#pragma once

#include "dsp/PairBiquad.h"
#include "dsp/EngineParameters.h"

#include <array>

namespace velt
{
/** Split-band de-esser: a band-pass around the centre frequency drives a reduction of
    everything above half the centre, shared by both channels. */
class DeEsser
{
public:
    /** Designs every filter for the current settings at the new rate and clears all state. */
    void prepare (double sampleRate) noexcept;

    /** Keeps the band-pass design while the centre stays within 0.5 Hz of the frequency it was
        designed for; never clears state. */
    void setParameters (const DeEsserParameters& parameters) noexcept;

    /** amount (0..1) scales the reduction, so an outer limiter can hold it back. */
    void process (float& left, float& right, float amount) noexcept;

    void clearState() noexcept;
    void clearReduction() noexcept { reduction = 0.0f; }

    /** Current smoothed reduction in dB, before scaling by the amount. */
    float getReduction() const noexcept { return reduction; }
    const BiquadCoefficients& getBandPass() const noexcept { return bandPass; }

private:
    static constexpr int splitStages = 4;

    void designBandPass() noexcept;
    Double2 splitLow (Double2 x) noexcept;
    void followEnvelope (float detected) noexcept;
    void followReduction() noexcept;

    DeEsserParameters settings;
    double sampleRate = 48000.0;
    // The split coefficient and the band pass in both lanes, as the stereo sample needs them.
    Double2 splitCoefficient { 1.0 };
    BiquadCoefficients bandPass;
    PairBiquad bandPassPair;
    bool bandPassDesigned = false;
    double designedFrequency = 0.0;
    std::array<Double2, splitStages> low;
    StereoBiquadState band;
    float envelope = 0.0f;
    float quietEnvelope = 0.0f;
    float reduction = 0.0f;
    float envelopeAttack = 1.0f, envelopeRelease = 1.0f;
    float gainAttack = 1.0f, gainRelease = 1.0f;
};
} // namespace velt
