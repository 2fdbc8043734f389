#include "renderer/report/MeterTimeline.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kSilentDb = -140.0;

/** The level of a mean power in dBFS, no lower than the meters' floor. */
float levelDb (double meanPower)
{
    return static_cast<float> (meanPower > 0.0 ? std::max (kSilentDb, 10.0 * std::log10 (meanPower)) : kSilentDb);
}

std::vector<float> bandsInUse (const velt::MeterValues& meters, const std::array<float, velt::kMeterBands>& values)
{
    const auto count = static_cast<std::ptrdiff_t> (std::clamp (meters.bandCount, 0, velt::kMeterBands));
    return { values.begin(), values.begin() + count };
}
} // namespace

MeterTimeline::MeterTimeline (double sampleRate, juce::int64 lengthInSamples)
    : second (std::max<juce::int64> (1, std::llround (sampleRate))), length (lengthInSamples)
{
}

void MeterTimeline::afterBlock (const velt::MeterSnapshot& snapshot, juce::int64 end)
{
    // The blocks run on this thread, and a whole read of the snapshot costs as much as the
    // rest of the renderer's work on a block: most blocks need only their largest cut and level.
    const auto bands = std::clamp (snapshot.bandCount.load (std::memory_order_relaxed), 0, velt::kMeterBands);
    for (int band = 0; band < bands; ++band)
        largestCutDb = std::max (largestCutDb, snapshot.bandDb[static_cast<size_t> (band)].load (std::memory_order_relaxed));
    const float blockSubtractedDb = snapshot.subtractedDb.load (std::memory_order_relaxed);

    // Each block's figure is its own mean, so weighting it by the block's length makes the
    // second's level the same whatever the block size.
    subtractedEnergy += std::pow (10.0, blockSubtractedDb / 10.0) * static_cast<double> (end - previousEnd);
    previousEnd = end;
    if (end >= length)
        last = velt::read (snapshot);
    if (end % second != 0)
        return;
    if (end > 0 && end <= length)
        moments.push_back ({ static_cast<int> (end / second), velt::read (snapshot),
                             levelDb (subtractedEnergy / static_cast<double> (second)) });
    subtractedEnergy = 0.0;
}

std::vector<float> bandCuts (const velt::MeterValues& meters)
{
    return bandsInUse (meters, meters.bandDb);
}

std::vector<float> bandSubtractions (const velt::MeterValues& meters)
{
    return bandsInUse (meters, meters.bandSubtractedDb);
}
