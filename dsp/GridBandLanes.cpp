#include "dsp/FastPaths.h"

#if VELTRANE_FAST_PATHS
    #include "dsp/GridBandThresholds.h"
    #include "dsp/GridDynamicEq.h"
    #include "dsp/OnePole.h"
    #include "dsp/simd/Float4.h"

    #include <array>
    #include <limits>

namespace velt
{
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
}

/** What every group of bands shares on one run. */
struct GridLaneRules
{
    Float4 zero, attack, release, maxCut, activation, deactivation, redesignStep, amount;
};

/** As many neighbouring live bands as a Float4 has lanes: their records and their moving
    values as lanes. */
struct GridBandGroup
{
    std::array<GridDynamicEq::Band*, Float4::lanes> records;
    Float4 cut, designed, target;
    Mask4 active, high;
};

namespace
{
    /** Redesigns and deactivates sections, lane by lane: rare, so kept out of the sample loop. */
    [[gnu::noinline]] void applyDesignEvents (GridBandGroup& group, Float4 gain, Mask4 deactivating, Mask4 redesigning) noexcept
    {
        std::array<float, Float4::lanes> designed;
        group.designed.store (designed.data());
        const int deactivateBits = deactivating.bits(), redesignBits = redesigning.bits();
        for (size_t g = 0; g < designed.size(); ++g)
        {
            GridDynamicEq::Band& band = *group.records[g];
            if ((redesignBits >> g & 1) != 0)
            {
                designed[g] = gain.lane (static_cast<int> (g));
                band.coefficients = PairBiquad (cookbook::peaking (band.shape, designed[g]));
            }
            else if ((deactivateBits >> g & 1) != 0)
            {
                designed[g] = 0.0f;
                band.state.clear();
            }
        }
        group.designed = Float4::load (designed.data());
    }

    /** Moves the group's cuts and decides which sections filter, redesigning and deactivating
        the sections whose cut asks for it; returns the sections that filter. */
    [[gnu::always_inline]] inline Mask4 stepCuts (GridBandGroup& group, bool frozen, const GridLaneRules& rules,
                                                  Mask4& designChanged) noexcept
    {
        group.cut = movedCuts (group.cut, group.target, frozen ? rules.zero : rules.attack, rules.release, rules.maxCut);

        const Mask4 idle = (! group.active) & (group.cut <= rules.activation);
        const Mask4 deactivating = group.active & (group.cut < rules.deactivation);
        const Mask4 filtering = ! (idle | deactivating);
        const Float4 gain = -group.cut * rules.amount;
        const Mask4 redesigning = filtering & (rules.redesignStep < (gain - group.designed).abs());
        if (const Mask4 events = deactivating | redesigning; events.bits() != 0)
        {
            applyDesignEvents (group, gain, deactivating, redesigning);
            designChanged = designChanged | events;
        }
        group.active = filtering;
        return filtering;
    }

    /** The group's sections in cascade order, each only where it filters. */
    [[gnu::always_inline]] inline Double2 filterPair (const GridBandGroup& group, Mask4 filtering, Double2 pair) noexcept
    {
        const int bits = filtering.bits();
        for (size_t g = 0; g < group.records.size(); ++g)
            if ((bits >> g & 1) != 0)
                pair = group.records[g]->coefficients.process (group.records[g]->state, pair).roundedToFloat();
        return pair;
    }
}

GridLaneRules GridDynamicEq::laneRules (float cutAmount) const noexcept
{
    return { Float4 (0.0f),
             Float4 (attackCoef),
             Float4 (releaseCoef),
             Float4 (settings.maxCutDb),
             Float4 (gridBand::activationCutDb),
             Float4 (gridBand::deactivationCutDb),
             Float4 (gridBand::redesignStepDb),
             Float4 (cutAmount) };
}

[[gnu::always_inline]] inline GridBandGroup GridDynamicEq::loadGroup (size_t first) noexcept
{
    std::array<Band*, Float4::lanes> records;
    for (size_t g = 0; g < records.size(); ++g)
        records[g] = &bands[static_cast<size_t> (liveBands[first + g])];
    return { records,
             Float4::load (lanes.cut.data() + first),
             Float4::load (lanes.designed.data() + first),
             Float4::load (lanes.target.data() + first),
             isSet (Float4::load (lanes.active.data() + first)),
             isSet (Float4::load (lanes.high.data() + first)) };
}

[[gnu::always_inline]] inline void GridDynamicEq::storeGroup (const GridBandGroup& group, size_t first) noexcept
{
    group.cut.store (lanes.cut.data() + first);
    group.designed.store (lanes.designed.data() + first);
    flags (group.active).store (lanes.active.data() + first);
}

// Neighbouring bands as the lanes of one register: their cut motion and their section
// decisions take one set of instructions, and their sections then run one after the other on
// each sample, independent recursions that overlap. Deactivations and
// redesigns, which are rare, go lane by lane.
void GridDynamicEq::filterGroupOverRun (int firstLane, int from, int count, float cutAmount) noexcept
{
    const auto first = static_cast<size_t> (firstLane);
    GridBandGroup group = loadGroup (first);
    const GridLaneRules rules = laneRules (cutAmount);
    const Float4 zero (0.0f), unreached (std::numeric_limits<float>::max());
    Float4 lowest = unreached, highest = zero;
    Mask4 designChanged = zero < zero;

    for (int i = from; i < from + count; ++i)
    {
        const auto k = static_cast<size_t> (i);
        const Mask4 filtering = stepCuts (group, frozen[k], rules, designChanged);
        signal[k] = filterPair (group, filtering, signal[k]);

        const Float4 filteredCut = Float4::select (filtering, group.cut, zero);
        lowest = Float4::smaller (Float4::select (filtering, group.cut, unreached), lowest);
        highest = Float4::larger (filteredCut, highest);
        runMaxCut[k] = std::max (runMaxCut[k], filteredCut.largestLane());
        runHighCut[k] = std::max (runHighCut[k], Float4::select (group.high, filteredCut, zero).largestLane());
    }

    storeGroup (group, first);
    lowest.store (lanes.lowest.data() + first);
    highest.store (lanes.highest.data() + first);
    flags (designChanged).store (lanes.designChanged.data() + first);
}

// One sample through every group in cascade order, keeping the largest cuts in registers
// until the last group. A single sample leaves no room for the run's records, which only the
// taking back of a run reads.
void GridDynamicEq::filterSampleAcrossLanes (size_t sample, float cutAmount) noexcept
{
    const GridLaneRules rules = laneRules (cutAmount);
    const Float4 zero (0.0f);
    Float4 largest = zero, largestHigh = zero;
    Mask4 designChanged = zero < zero;
    Double2 pair = signal[sample];
    for (size_t first = 0; first < static_cast<size_t> (laneCount); first += Float4::lanes)
    {
        GridBandGroup group = loadGroup (first);
        const Mask4 filtering = stepCuts (group, frozen[sample], rules, designChanged);
        pair = filterPair (group, filtering, pair);
        storeGroup (group, first);

        const Float4 filteredCut = Float4::select (filtering, group.cut, zero);
        largest = Float4::larger (filteredCut, largest);
        largestHigh = Float4::larger (Float4::select (group.high, filteredCut, zero), largestHigh);
    }
    signal[sample] = pair;
    runMaxCut[sample] = largest.largestLane();
    runHighCut[sample] = largestHigh.largestLane();
}
} // namespace velt
#endif
