/*
 * Moves band cuts towards their targets and runs the bands' peaking sections over stereo samples,
 * one lane at a time, when VELTRANE_FAST_PATHS is off. fourLanes picks the loop order: a single
 * sample goes across the lanes, a longer run goes through one lane after another. Both orders form
 * the same cascade, because a lane reads from run.signal what the lane before it wrote there.
 * stepBand decides per sample whether a section filters, and the lane arrays carry cut, design and
 * activity on to the next call.
 */
#include "dsp/FastPaths.h"

#if ! VELTRANE_FAST_PATHS
    #include "dsp/GridBandLanes.h"
    #include "dsp/GridBandThresholds.h"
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

    // Cut, designed and active are references into the lane arrays, so a BandLane passed by value
    // still writes through to them. The target is a copy, since nothing here changes it. Record
    // offsets count bytes, not bands.
    BandLane laneOf (const GridRunLanes& run, size_t lane) noexcept
    {
        auto& band = *reinterpret_cast<GridDynamicEq::Band*> (run.bandRecords + run.recordOffsets[lane]);
        return { band, run.cut[lane], run.designed[lane], run.active[lane], run.target[lane] };
    }

    // On a frozen sample a cut cannot deepen, but it can still release, because stepBand takes the
    // release rate from the run.
    float riseOn (const GridRunLanes& run, size_t sample) noexcept
    {
        return run.frozen[sample] ? 0.0f : run.attack;
    }

    /** Moves the band's cut and decides whether its section filters, redesigning or
        deactivating the section when its cut asks for it. Returns whether the design moved. */
    bool stepBand (BandLane lane, const GridRunLanes& run, float rise, bool& filtering) noexcept
    {
        // With a cut of 2, a target of 6 and a rise of 0.25 the cut moves to 3; with a target of 0
        // and a release of 0.25 it moves to 1.5. A cut above a lowered maxCut drops to the limit
        // at once.
        const float towards = lane.target - lane.cut;
        const float moved = lane.cut + towards * (towards > 0.0f ? rise : run.release);
        lane.cut = std::max (std::min (run.maxCut, flushTiny (moved)), 0.0f);

        const bool wasActive = lane.active != 0.0f;
        // Between the two thresholds a band keeps its state: at 0.0007 dB an idle band stays idle
        // and an active one goes on filtering.
        const bool idle = ! wasActive && lane.cut <= gridBand::activationCutDb;
        const bool deactivating = wasActive && lane.cut < gridBand::deactivationCutDb;
        filtering = ! idle && ! deactivating;
        lane.active = filtering ? 1.0f : 0.0f;

        // The amount scales the section's gain, not the cut, so cuts move alike for any amount. A
        // cut of 4 dB at amount 0.5 asks for -2 dB; a design at -1.95 dB is within the step and
        // stays.
        const float gain = -lane.cut * run.amount;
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

    // Band after band in cascade order, each over the whole run, sample by sample.
    void filterBandOverRun (const GridRunLanes& run, size_t lane) noexcept
    {
        const BandLane values = laneOf (run, lane);
        const bool high = run.high[lane] > 0.0f;
        // These start as an empty range: a band that filtered no sample leaves lowest above
        // highest, which runHoldsFor takes as nothing to check.
        float lowest = std::numeric_limits<float>::max(), highest = 0.0f;
        bool designChanged = false;
        for (int i = run.from; i < run.from + run.count; ++i)
        {
            const auto k = static_cast<size_t> (i);
            bool filtering = false;
            designChanged |= stepBand (values, run, riseOn (run, k), filtering);
            if (! filtering)
                continue;
            run.signal[k] = filterSample (values.band, run.signal[k]);
            lowest = std::min (lowest, values.cut);
            highest = std::max (highest, values.cut);
            // The maxima build up over the lanes, so the caller has to zero both arrays before the
            // run.
            run.runMaxCut[k] = std::max (run.runMaxCut[k], values.cut);
            if (high)
                run.runHighCut[k] = std::max (run.runHighCut[k], values.cut);
        }
        run.lowest[lane] = lowest;
        run.highest[lane] = highest;
        run.designChanged[lane] = designChanged ? 1.0f : 0.0f;
    }

    void filterSampleAcrossLanes (const GridRunLanes& run) noexcept
    {
        const auto sample = static_cast<size_t> (run.from);
        float largest = 0.0f, largestHigh = 0.0f;
        for (size_t lane = 0; lane < static_cast<size_t> (run.laneCount); ++lane)
        {
            const BandLane values = laneOf (run, lane);
            bool filtering = false;
            stepBand (values, run, riseOn (run, sample), filtering);
            if (! filtering)
                continue;
            run.signal[sample] = filterSample (values.band, run.signal[sample]);
            largest = std::max (largest, values.cut);
            if (run.high[lane] > 0.0f)
                largestHigh = std::max (largestHigh, values.cut);
        }
        run.runMaxCut[sample] = largest;
        run.runHighCut[sample] = largestHigh;
    }
} // namespace

namespace gridLanes
{
void fourLanes (const GridRunLanes& run) noexcept
{
    if (run.count == 1)
    {
        filterSampleAcrossLanes (run);
        return;
    }
    for (size_t lane = 0; lane < static_cast<size_t> (run.laneCount); ++lane)
        filterBandOverRun (run, lane);
}
} // namespace gridLanes
} // namespace velt
#endif
