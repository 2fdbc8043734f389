#include "dsp/FastPaths.h"

#if ! VELTRANE_FAST_PATHS
    #include "dsp/GridBandThresholds.h"
    #include "dsp/GridDynamicEq.h"
    #include "dsp/OnePole.h"

    #include <algorithm>
    #include <cmath>
    #include <limits>

namespace velt
{
namespace
{
    /** One band's moving values, as the lanes keep them. */
    struct BandLane
    {
        GridDynamicEq::Band& band;
        float& cut;
        float& designed;
        float& active;
        float target;
    };

    struct BandRules
    {
        float rise, release, maxCut, amount;
    };

    /** Moves the band's cut and decides whether its section filters, redesigning or
        deactivating the section when its cut asks for it. Returns whether the design moved. */
    bool stepBand (BandLane lane, const BandRules& rules, bool& filtering) noexcept
    {
        const float towards = lane.target - lane.cut;
        const float moved = lane.cut + towards * (towards > 0.0f ? rules.rise : rules.release);
        lane.cut = std::max (std::min (rules.maxCut, flushTiny (moved)), 0.0f);

        const bool wasActive = lane.active != 0.0f;
        const bool idle = ! wasActive && lane.cut <= gridBand::activationCutDb;
        const bool deactivating = wasActive && lane.cut < gridBand::deactivationCutDb;
        filtering = ! idle && ! deactivating;
        lane.active = filtering ? 1.0f : 0.0f;

        const float gain = -lane.cut * rules.amount;
        if (filtering && gridBand::redesignStepDb < std::abs (gain - lane.designed))
        {
            lane.designed = gain;
            lane.band.coefficients = PairBiquad (cookbook::peaking (lane.band.shape, gain));
            return true;
        }
        if (deactivating)
        {
            lane.designed = 0.0f;
            lane.band.state.clear();
            return true;
        }
        return false;
    }

    Double2 filterSample (GridDynamicEq::Band& band, Double2 pair) noexcept
    {
        const Double2 y = band.coefficients.process (band.state, pair);
        return Double2 (static_cast<float> (y.left()), static_cast<float> (y.right()));
    }
}

// Band after band in cascade order, each over the whole run, sample by sample.
void GridDynamicEq::filterGroupOverRun (int firstLane, int from, int count, float cutAmount) noexcept
{
    for (int lane = firstLane; lane < firstLane + simd::floatLanes; ++lane)
    {
        const auto l = static_cast<size_t> (lane);
        Band& band = bands[static_cast<size_t> (liveBands[l])];
        const BandLane values { band, lanes.cut[l], lanes.designed[l], lanes.active[l], lanes.target[l] };
        const bool high = lanes.high[l] > 0.0f;
        float lowest = std::numeric_limits<float>::max(), highest = 0.0f;
        bool designChanged = false;
        for (int i = from; i < from + count; ++i)
        {
            const auto k = static_cast<size_t> (i);
            bool filtering = false;
            designChanged |= stepBand (values, { frozen[k] ? 0.0f : attackCoef, releaseCoef, settings.maxCutDb, cutAmount }, filtering);
            if (! filtering)
                continue;
            signal[k] = filterSample (band, signal[k]);
            lowest = std::min (lowest, values.cut);
            highest = std::max (highest, values.cut);
            runMaxCut[k] = std::max (runMaxCut[k], values.cut);
            if (high)
                runHighCut[k] = std::max (runHighCut[k], values.cut);
        }
        lanes.lowest[l] = lowest;
        lanes.highest[l] = highest;
        lanes.designChanged[l] = designChanged ? 1.0f : 0.0f;
    }
}

void GridDynamicEq::filterSampleAcrossLanes (size_t sample, float cutAmount) noexcept
{
    const BandRules rules { frozen[sample] ? 0.0f : attackCoef, releaseCoef, settings.maxCutDb, cutAmount };
    float largest = 0.0f, largestHigh = 0.0f;
    for (size_t l = 0; l < static_cast<size_t> (laneCount); ++l)
    {
        Band& band = bands[static_cast<size_t> (liveBands[l])];
        const BandLane values { band, lanes.cut[l], lanes.designed[l], lanes.active[l], lanes.target[l] };
        bool filtering = false;
        stepBand (values, rules, filtering);
        if (! filtering)
            continue;
        signal[sample] = filterSample (band, signal[sample]);
        largest = std::max (largest, values.cut);
        if (lanes.high[l] > 0.0f)
            largestHigh = std::max (largestHigh, values.cut);
    }
    runMaxCut[sample] = largest;
    runHighCut[sample] = largestHigh;
}
} // namespace velt
#endif
