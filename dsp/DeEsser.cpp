#include "dsp/DeEsser.h"

#include "dsp/EngineSampleRate.h"
#include "dsp/OnePole.h"

#include <algorithm>
#include <cmath>

namespace velt
{
namespace
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    constexpr double bandPassQ = 1.1;
    constexpr double redesignToleranceHz = 0.5;
    constexpr double lowestSplitHz = 150.0;
    // Full depth is reached this far above the threshold.
    constexpr float fullDepthRangeDb = 10.0f;

    constexpr float floorDb = -140.0f;
    // Reductions below this give a gain that rounds to exactly 1 in float.
    constexpr double inaudibleReductionDb = 2e-7;

    float levelDb (float envelope) noexcept
    {
        return envelope > 1e-7f ? 20.0f * std::log10 (envelope) : floorDb;
    }

    /** An envelope below this is certain to read at or under the threshold, so its level need
        not be taken; just under the threshold's amplitude to stay clear of the rounding. */
    float quietEnvelopeFor (float thresholdDb) noexcept
    {
        return thresholdDb >= floorDb ? static_cast<float> (std::pow (10.0, thresholdDb / 20.0) * (1.0 - 1e-4)) : 0.0f;
    }

    float reductionGain (float amount, float reductionDb) noexcept
    {
        const double scaledDb = double (amount) * reductionDb;
        return scaledDb < inaudibleReductionDb ? 1.0f : static_cast<float> (std::pow (10.0, -scaledDb / 20.0));
    }
}

void DeEsser::prepare (double newSampleRate) noexcept
{
    sampleRate = engineSampleRate (newSampleRate);
    envelopeAttack = onePoleCoefficientFloat (0.001, sampleRate);
    envelopeRelease = onePoleCoefficientFloat (0.060, sampleRate);
    gainAttack = onePoleCoefficientFloat (0.002, sampleRate);
    gainRelease = onePoleCoefficientFloat (0.070, sampleRate);
    designBandPass();
    setParameters (settings);
    clearState();
}

void DeEsser::setParameters (const DeEsserParameters& parameters) noexcept
{
    settings = parameters;

    if (! bandPassDesigned || std::abs (settings.freqHz - designedFrequency) > redesignToleranceHz)
        designBandPass();

    quietEnvelope = quietEnvelopeFor (settings.thresholdDb);
    const double splitHz = std::max (settings.freqHz / 2.0, lowestSplitHz);
    splitCoefficient = Double2 (onePoleCoefficient (1.0 / (twoPi * splitHz), sampleRate));
}

void DeEsser::process (float& left, float& right, float amount) noexcept
{
    const Double2 x (left, right);
    const Double2 lows = splitLow (x);

    const Double2 detected = bandPassPair.process (band, x);
    followEnvelope (static_cast<float> (std::max (std::abs (detected.left()), std::abs (detected.right()))));
    followReduction();

    const float gain = reductionGain (amount, reduction);
    const Double2 out = lows + static_cast<double> (gain) * (x - lows);
    left = out.leftFloat();
    right = out.rightFloat();
}

void DeEsser::clearState() noexcept
{
    low.fill (Double2());
    band.clear();
    envelope = 0.0f;
    reduction = 0.0f;
}

void DeEsser::designBandPass() noexcept
{
    bandPass = cookbook::bandPass (settings.freqHz, bandPassQ, sampleRate);
    bandPassPair = PairBiquad (bandPass);
    designedFrequency = settings.freqHz;
    bandPassDesigned = true;
}

Double2 DeEsser::splitLow (Double2 x) noexcept
{
    Double2 input = x;
    for (auto& stage : low)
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
    const float over = envelope < quietEnvelope ? -1.0f : levelDb (envelope) - settings.thresholdDb;
    const float target = over > 0.0f ? settings.depthDb * std::min (1.0f, over / fullDepthRangeDb) : 0.0f;
    const float coefficient = target > reduction ? gainAttack : gainRelease;
    reduction = flushTiny (reduction + (target - reduction) * coefficient);
    reduction = std::clamp (reduction, 0.0f, settings.depthDb);
}
} // namespace velt
