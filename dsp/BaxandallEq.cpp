#include "dsp/BaxandallEq.h"

#include "dsp/EngineSampleRate.h"

namespace velt
{
namespace
{
    // Gentler than the saturation stages' shelves: a wide, overlapping transition.
    constexpr double shelfSlope = 0.75;
}

void BaxandallEq::prepare (double newSampleRate) noexcept
{
    sampleRate = engineSampleRate (newSampleRate);
    design();
    clearState();
}

void BaxandallEq::setParameters (bool isSwitchedOn, float lowFrequencyHz, float lowGainDb,
                                 float highFrequencyHz, float highGainDb) noexcept
{
    on = isSwitchedOn;
    lowFrequency = lowFrequencyHz;
    lowGain = lowGainDb;
    highFrequency = highFrequencyHz;
    highGain = highGainDb;
    design();
}

void BaxandallEq::process (float& left, float& right) noexcept
{
    const Double2 out = highShelfState.process (highShelf, lowShelfState.process (lowShelf, Double2 (left, right)));
    left = out.leftFloat();
    right = out.rightFloat();
}

void BaxandallEq::clearState() noexcept
{
    lowShelfState.clear();
    highShelfState.clear();
}

void BaxandallEq::design() noexcept
{
    lowShelf = cookbook::lowShelf (lowFrequency, lowGain, shelfSlope, sampleRate);
    highShelf = cookbook::highShelf (highFrequency, highGain, shelfSlope, sampleRate);
}
} // namespace velt
