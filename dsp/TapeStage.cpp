/*
 * Turns the tape settings into coefficients and runs chunks of stereo pairs through two kernel
 * calls, the second working on the first one's output. Work that depends on the rate alone is done
 * in prepare, while design redoes what drive or speed can change. Filter memories, envelope and
 * gain carry over from chunk to chunk until clearState.
 */
#include "dsp/TapeStage.h"

#include "dsp/EngineSampleRate.h"
#include "dsp/OnePole.h"
#include "dsp/SinglePair.h"

namespace velt
{
namespace
{
    struct TapeSpeed
    {
        double maxDriveDb;
        double headBumpHz;
        float headBumpDb;
        double highShelfHz;
        float highShelfDb;
    };

    // Indexed by speed30, so the order of the rows matters: false takes the first, true the
    // second.
    constexpr TapeSpeed kTapeSpeeds[] = {
        { 9.0, 55.0, 3.0f, 12000.0, -2.0f },   // 15 IPS
        { 7.0, 80.0, 1.5f, 14000.0, -0.8f },   // 30 IPS
    };

    constexpr double twoPi = 6.283185307179586476925286766559;
    constexpr double bias = 0.1;
    constexpr double shelfSlope = 0.9;
    constexpr double highPassHz = 15.0;
    constexpr double butterworthQ = 0.70710678;
    constexpr double splitHz = 6000.0;
}

void TapeStage::prepare (double newSampleRate, const simd::Kernels& kernelSet) noexcept
{
    kernels = &kernelSet;
    sampleRate = engineSampleRate (newSampleRate);
    // The corner becomes a time constant in seconds, 1 / (2π · 6000) ≈ 26.5 µs.
    highBand.splitCoefficient = Double2 (onePoleCoefficient (1.0 / (twoPi * splitHz), sampleRate));
    highBand.attack = onePoleCoefficientFloat (0.005, sampleRate);
    highBand.release = onePoleCoefficientFloat (0.120, sampleRate);
    highBand.gainCoefficient = onePoleCoefficientFloat (0.015, sampleRate);
    highBand.highPass = PairBiquad (cookbook::highPass (highPassHz, butterworthQ, sampleRate));
    // Needed even with unchanged settings, because setParameters returns early on equal ones and
    // would leave the shelves at the old rate.
    design();
    clearState();
}

void TapeStage::setParameters (const TapeParameters& parameters) noexcept
{
    // A host hands the same settings over every block: they design nothing again.
    if (parameters == settings)
        return;
    // Compared before settings is overwritten; a change of drive alone keeps the state, so the
    // sound runs on.
    const bool anotherMachine = parameters.on != settings.on || parameters.speed30 != settings.speed30;
    settings = parameters;
    design();
    if (anotherMachine)
        clearState();
}

void TapeStage::design() noexcept
{
    const auto& speed = kTapeSpeeds[settings.speed30 ? 1 : 0];
    saturator.configure (settings.drivePercent, speed.maxDriveDb, bias);
    highBand.drivePercent = settings.drivePercent;
    headBump = PairBiquad (cookbook::lowShelf (speed.headBumpHz, speed.headBumpDb, shelfSlope, sampleRate));
    highBand.shelf = PairBiquad (cookbook::highShelf (speed.highShelfHz, speed.highShelfDb, shelfSlope, sampleRate));
}

void TapeStage::process (float& left, float& right) noexcept
{
    processSinglePair (*this, left, right);
}

void TapeStage::process (Double2* samples, int n) noexcept
{
    // The head bump and the saturation, then the treble: the saturation has no memory, so that
    // the kernels may take it for several samples at a time.
    kernels->filterPairSections ({ &headBump, &headBumpState, 1, &saturator }, samples, n);
    kernels->shapeTapeHighBand (highBand, samples, n);
}

void TapeStage::clearState() noexcept
{
    headBumpState.clear();
    highBand.shelfState.clear();
    highBand.highPassState.clear();
    highBand.split1 = highBand.split2 = Double2();
    highBand.envelope = 0.0f;
    // Gain rests at one, not zero, so the treble does not start out muted.
    highBand.gain = 1.0f;
}

} // namespace velt
