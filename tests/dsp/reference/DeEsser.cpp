/*
 * Turns down the part of a stereo signal above a split frequency when a band-passed copy of it
 * gets loud. For each sample pair, the louder channel's band level drives an envelope, the
 * envelope sets a smoothed reduction in dB, and that gain is applied to what remains after the low
 * part is subtracted. Both channels share the envelope and the reduction, so they are cut equally.
 */
#include "tests/dsp/reference/DeEsser.h"

#include "dsp/EngineSampleRate.h"
#include "dsp/OnePole.h"

#include <algorithm>
#include <cmath>

namespace velt::reference
{
namespace
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    constexpr double bandPassQ = 1.1;
    constexpr double redesignToleranceHz = 0.5;
    constexpr double lowestSplitHz = 150.0;
    // Full depth is reached this far above the threshold.
    constexpr float fullDepthRangeDb = 10.0f;

    float levelDb (float envelope) noexcept
    {
        // The floor meets the formula, as 1e-7 is -140 dB, and it keeps zero out of the logarithm.
        return envelope > 1e-7f ? 20.0f * std::log10 (envelope) : -140.0f;
    }
}

void DeEsser::prepare (double newSampleRate) noexcept
{
    sampleRate = engineSampleRate (newSampleRate);
    envelopeAttack = onePoleCoefficientFloat (0.001, sampleRate);
    envelopeRelease = onePoleCoefficientFloat (0.060, sampleRate);
    gainAttack = onePoleCoefficientFloat (0.002, sampleRate);
    gainRelease = onePoleCoefficientFloat (0.070, sampleRate);
    // Designed here explicitly because setParameters skips the design while the frequency stands
    // still, even if the rate has changed.
    designBandPass();
    setParameters (settings);
    clearState();
}

void DeEsser::setParameters (const DeEsserParameters& parameters) noexcept
{
    settings = parameters;

    if (! bandPassDesigned || std::abs (settings.freqHz - designedFrequency) > redesignToleranceHz)
        designBandPass();

    // The split lies an octave below the band's centre: 6000 Hz splits at 3000 Hz. Below 300 Hz
    // the lower bound takes over.
    const double splitHz = std::max (settings.freqHz / 2.0, lowestSplitHz);
    splitCoefficient = onePoleCoefficient (1.0 / (twoPi * splitHz), sampleRate);
}

void DeEsser::process (float& left, float& right, float amount) noexcept
{
    const double xL = left, xR = right;
    const double lowL = splitLow (channels[0], xL);
    const double lowR = splitLow (channels[1], xR);

    const double bandL = channels[0].band.process (bandPass, xL);
    const double bandR = channels[1].band.process (bandPass, xR);
    followEnvelope (static_cast<float> (std::max (std::abs (bandL), std::abs (bandR))));
    followReduction();

    const auto gain = static_cast<float> (std::pow (10.0, -(double (amount) * reduction) / 20.0));
    // With a gain of 1 the two parts add up to the input again, apart from rounding.
    left = static_cast<float> (lowL + gain * (xL - lowL));
    right = static_cast<float> (lowR + gain * (xR - lowR));
}

void DeEsser::clearState() noexcept
{
    for (auto& channel : channels)
    {
        channel.low.fill (0.0);
        channel.band.clear();
    }
    envelope = 0.0f;
    reduction = 0.0f;
}

void DeEsser::designBandPass() noexcept
{
    bandPass = cookbook::bandPass (settings.freqHz, bandPassQ, sampleRate);
    designedFrequency = settings.freqHz;
    bandPassDesigned = true;
}

// Each one-pole stage filters the output of the one before, and the last one's output is the low
// part.
double DeEsser::splitLow (Channel& channel, double x) const noexcept
{
    double input = x;
    for (auto& stage : channel.low)
    {
        stage += splitCoefficient * (input - stage);
        input = stage;
    }
    return input;
}

void DeEsser::followEnvelope (float detected) noexcept
{
    const float coefficient = detected > envelope ? envelopeAttack : envelopeRelease;
    envelope = flushTiny (envelope + (detected - envelope) * coefficient);
}

void DeEsser::followReduction() noexcept
{
    const float over = levelDb (envelope) - settings.thresholdDb;
    // The cut grows linearly over the range: with a depth of 6 dB, a level 5 dB over the threshold
    // asks for 3 dB.
    const float target = over > 0.0f ? settings.depthDb * std::min (1.0f, over / fullDepthRangeDb) : 0.0f;
    const float coefficient = target > reduction ? gainAttack : gainRelease;
    reduction = flushTiny (reduction + (target - reduction) * coefficient);
    // A depth lowered while cutting takes effect at once instead of at the release's pace. The
    // depth must not be negative, as std::clamp needs ordered bounds.
    reduction = std::clamp (reduction, 0.0f, settings.depthDb);
}
} // namespace velt::reference
