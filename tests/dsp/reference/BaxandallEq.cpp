/*
 * Passes each stereo sample pair through a low shelf and then a high shelf. Both channels share
 * the coefficients but keep their own filter state. The coefficients depend on the settings and
 * the sample rate, so a change of either designs them anew.
 */
#include "tests/dsp/reference/BaxandallEq.h"

#include "dsp/EngineSampleRate.h"

namespace velt::reference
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

// Redesigns the shelves but leaves the filter state alone, so the signal's history carries on
// through a change of settings.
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
    left = processChannel (channels[0], left);
    right = processChannel (channels[1], right);
}

void BaxandallEq::clearState() noexcept
{
    channels.fill ({});
}

void BaxandallEq::design() noexcept
{
    lowShelf = cookbook::lowShelf (lowFrequency, lowGain, shelfSlope, sampleRate);
    highShelf = cookbook::highShelf (highFrequency, highGain, shelfSlope, sampleRate);
}

float BaxandallEq::processChannel (Channel& channel, float x) const noexcept
{
    // The inner call runs first: the low shelf's output feeds the high shelf.
    return static_cast<float> (channel.highShelf.process (highShelf, channel.lowShelf.process (lowShelf, x)));
}
} // namespace velt::reference
