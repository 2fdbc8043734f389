#include "dsp/GridBandLanes.h"

#include "dsp/FastPaths.h"

#include "dsp/GridBandThresholds.h"
#include "dsp/OnePole.h"
#include "dsp/simd/Float4.h"

#include <array>
#include <limits>

namespace velt
{
namespace gridLanes
{
void applyDesignEvents (GridDynamicEq::Band* const* records, int lanes, float* designed, const float* gains,
                        int deactivateBits, int redesignBits) noexcept
{
    for (int g = 0; g < lanes; ++g)
    {
        GridDynamicEq::Band& band = *records[g];
        if ((redesignBits >> g & 1) != 0)
        {
            designed[g] = gains[g];
            band.coefficients = PairBiquad (cookbook::peaking (band.shape, designed[g]));
        }
        else if ((deactivateBits >> g & 1) != 0)
        {
            designed[g] = 0.0f;
            band.state.clear();
        }
    }
}
} // namespace gridLanes

#if VELTRANE_FAST_PATHS
namespace
{
    /** The cut motion, lane by lane with the roundings of one band alone: a frozen rise adds
        towards * 0, which leaves the cut as it is. */
    [[gnu::always_inline]] inline Float4 movedCuts (Float4 cut, Float4 target, Float4 rise, Float4 release, Float4 maxCut) noexcept
    {
        const Float4 zero (0.0f), tiny (tinyLevel);
        const Float4 towards = target - cut;
        cut = cut + towards * Float4::select (towards > zero, rise, release);
        cut = Float4::select (cut.abs() < tiny, zero, cut);
        return Float4::larger (Float4::smaller (maxCut, cut), zero);
    }

    Mask4 isSet (Float4 flags) noexcept
    {
        return Float4 (0.0f) < flags;
    }

    Float4 flags (Mask4 m) noexcept
    {
        return Float4::select (m, Float4 (1.0f), Float4 (0.0f));
    }

    /** What every group of bands shares on one run. */
    struct LaneRules
    {
        Float4 zero, attack, release, maxCut, activation, deactivation, redesignStep, amount;
    };

    /** As many neighbouring live bands as a Float4 has lanes: their records and their moving
        values as lanes. */
    struct BandGroup
    {
        std::array<GridDynamicEq::Band*, Float4::lanes> records;
        Float4 cut, designed, target;
        Mask4 active, high;
    };

    LaneRules laneRules (const GridRunLanes& run) noexcept
    {
        return { Float4 (0.0f),
                 Float4 (run.attack),
                 Float4 (run.release),
                 Float4 (run.maxCut),
                 Float4 (gridBand::activationCutDb),
                 Float4 (gridBand::deactivationCutDb),
                 Float4 (gridBand::redesignStepDb),
                 Float4 (run.amount) };
    }

    [[gnu::always_inline]] inline BandGroup loadGroup (const GridRunLanes& run, size_t first) noexcept
    {
        std::array<GridDynamicEq::Band*, Float4::lanes> records;
        for (size_t g = 0; g < records.size(); ++g)
            records[g] = reinterpret_cast<GridDynamicEq::Band*> (run.bandRecords + run.recordOffsets[first + g]);
        return { records,
                 Float4::load (run.cut + first),
                 Float4::load (run.designed + first),
                 Float4::load (run.target + first),
                 isSet (Float4::load (run.active + first)),
                 isSet (Float4::load (run.high + first)) };
    }

    [[gnu::always_inline]] inline void storeGroup (const GridRunLanes& run, const BandGroup& group, size_t first) noexcept
    {
        group.cut.store (run.cut + first);
        group.designed.store (run.designed + first);
        flags (group.active).store (run.active + first);
    }

    [[gnu::noinline]] void applyGroupEvents (BandGroup& group, Float4 gain, Mask4 deactivating, Mask4 redesigning) noexcept
    {
        std::array<float, Float4::lanes> designed, gains;
        group.designed.store (designed.data());
        gain.store (gains.data());
        gridLanes::applyDesignEvents (group.records.data(), Float4::lanes, designed.data(), gains.data(), deactivating.bits(),
                                      redesigning.bits());
        group.designed = Float4::load (designed.data());
    }

    /** Moves the group's cuts and decides which sections filter, redesigning and deactivating
        the sections whose cut asks for it; returns the sections that filter. */
    [[gnu::always_inline]] inline Mask4 stepCuts (BandGroup& group, bool frozen, const LaneRules& rules, Mask4& designChanged) noexcept
    {
        group.cut = movedCuts (group.cut, group.target, frozen ? rules.zero : rules.attack, rules.release, rules.maxCut);

        const Mask4 idle = (! group.active) & (group.cut <= rules.activation);
        const Mask4 deactivating = group.active & (group.cut < rules.deactivation);
        const Mask4 filtering = ! (idle | deactivating);
        const Float4 gain = -group.cut * rules.amount;
        const Mask4 redesigning = filtering & (rules.redesignStep < (gain - group.designed).abs());
        if (const Mask4 events = deactivating | redesigning; events.bits() != 0)
        {
            applyGroupEvents (group, gain, deactivating, redesigning);
            designChanged = designChanged | events;
        }
        group.active = filtering;
        return filtering;
    }

    /** The group's sections in cascade order, each only where it filters. */
    [[gnu::always_inline]] inline Double2 filterPair (const BandGroup& group, Mask4 filtering, Double2 pair) noexcept
    {
        const int bits = filtering.bits();
        for (size_t g = 0; g < group.records.size(); ++g)
            if ((bits >> g & 1) != 0)
                pair = group.records[g]->coefficients.process (group.records[g]->state, pair).roundedToFloat();
        return pair;
    }

    // Neighbouring bands as the lanes of one register: their cut motion and their section
    // decisions take one set of instructions, and their sections then run one after the other on
    // each sample, independent recursions that overlap. Deactivations and
    // redesigns, which are rare, go lane by lane.
    void filterGroupOverRun (const GridRunLanes& run, size_t first) noexcept
    {
        BandGroup group = loadGroup (run, first);
        const LaneRules rules = laneRules (run);
        const Float4 zero (0.0f), unreached (std::numeric_limits<float>::max());
        Float4 lowest = unreached, highest = zero;
        Mask4 designChanged = zero < zero;

        for (int i = run.from; i < run.from + run.count; ++i)
        {
            const auto k = static_cast<size_t> (i);
            const Mask4 filtering = stepCuts (group, run.frozen[k], rules, designChanged);
            run.signal[k] = filterPair (group, filtering, run.signal[k]);

            const Float4 filteredCut = Float4::select (filtering, group.cut, zero);
            lowest = Float4::smaller (Float4::select (filtering, group.cut, unreached), lowest);
            highest = Float4::larger (filteredCut, highest);
            run.runMaxCut[k] = std::max (run.runMaxCut[k], filteredCut.largestLane());
            run.runHighCut[k] = std::max (run.runHighCut[k], Float4::select (group.high, filteredCut, zero).largestLane());
        }

        storeGroup (run, group, first);
        lowest.store (run.lowest + first);
        highest.store (run.highest + first);
        flags (designChanged).store (run.designChanged + first);
    }

    // One sample through every group in cascade order, keeping the largest cuts in registers
    // until the last group. A single sample leaves no room for the run's records, which only the
    // taking back of a run reads.
    void filterSampleAcrossLanes (const GridRunLanes& run) noexcept
    {
        const auto sample = static_cast<size_t> (run.from);
        const LaneRules rules = laneRules (run);
        const Float4 zero (0.0f);
        Float4 largest = zero, largestHigh = zero;
        Mask4 designChanged = zero < zero;
        Double2 pair = run.signal[sample];
        for (size_t first = 0; first < static_cast<size_t> (run.laneCount); first += Float4::lanes)
        {
            BandGroup group = loadGroup (run, first);
            const Mask4 filtering = stepCuts (group, run.frozen[sample], rules, designChanged);
            pair = filterPair (group, filtering, pair);
            storeGroup (run, group, first);

            const Float4 filteredCut = Float4::select (filtering, group.cut, zero);
            largest = Float4::larger (filteredCut, largest);
            largestHigh = Float4::larger (Float4::select (group.high, filteredCut, zero), largestHigh);
        }
        run.signal[sample] = pair;
        run.runMaxCut[sample] = largest.largestLane();
        run.runHighCut[sample] = largestHigh.largestLane();
    }
}

namespace gridLanes
{
void fourLanes (const GridRunLanes& run) noexcept
{
    if (run.count == 1)
    {
        filterSampleAcrossLanes (run);
        return;
    }
    for (int first = 0; first < run.laneCount; first += Float4::lanes)
        filterGroupOverRun (run, static_cast<size_t> (first));
}
} // namespace gridLanes
#endif
} // namespace velt
