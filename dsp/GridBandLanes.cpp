#include "dsp/Float4.h"
#include "dsp/GridBandThresholds.h"
#include "dsp/GridDynamicEq.h"

#include <array>
#include <limits>

namespace velt
{
namespace
{
    using Band = GridDynamicEq::Band;
    using gridBand::activationCutDb, gridBand::deactivationCutDb, gridBand::redesignStepDb, gridBand::highBandHz;

    template <typename Field>
    Float4 lanesOf (const std::array<Band*, 4>& group, Field field) noexcept
    {
        return { field (*group[0]), field (*group[1]), field (*group[2]), field (*group[3]) };
    }

    /** The cut motion of the scalar path, lane by lane with the same roundings: a frozen rise
        adds towards * 0, which leaves the cut as it is. */
    Float4 movedCuts (Float4 cut, Float4 target, Float4 rise, Float4 release, Float4 maxCut) noexcept
    {
        const Float4 zero (0.0f), tiny (1e-20f);
        const Float4 towards = target - cut;
        cut = cut + towards * Float4::select (towards > zero, rise, release);
        cut = Float4::select (cut.abs() < tiny, zero, cut);
        return Float4::larger (Float4::smaller (maxCut, cut), zero);
    }
}

// Four neighbouring bands as the lanes of one register: their cut motion and their section
// decisions take one set of instructions, and their four sections then run one after the
// other on each sample, four independent recursions that overlap. Deactivations and
// redesigns, which are rare, go lane by lane.
void GridDynamicEq::filterFourOverRun (int firstLive, int from, int count, float cutAmount) noexcept
{
    std::array<Band*, 4> group {};
    for (size_t g = 0; g < group.size(); ++g)
        group[g] = &bands[static_cast<size_t> (liveBands[static_cast<size_t> (firstLive) + g])];

    Float4 cut = lanesOf (group, [] (const Band& b) { return b.cutDb; });
    Float4 designed = lanesOf (group, [] (const Band& b) { return b.designedGainDb; });
    const Float4 target = lanesOf (group, [] (const Band& b) { return b.targetDb; });
    const Float4 zero (0.0f);
    Mask4 active = zero < lanesOf (group, [] (const Band& b) { return b.active ? 1.0f : 0.0f; });
    const Mask4 high = Float4 (static_cast<float> (highBandHz)) <= lanesOf (group, [] (const Band& b) { return b.freq; });

    const Float4 attack (attackCoef), release (releaseCoef), maxCut (settings.maxCutDb);
    const Float4 activation (activationCutDb), deactivation (deactivationCutDb), redesignStep (redesignStepDb);
    const Float4 amountLanes (cutAmount), unreached (std::numeric_limits<float>::max());
    Float4 lowest = unreached, highest = zero;
    Mask4 designChanged = zero < zero;

    for (int i = from; i < from + count; ++i)
    {
        const auto k = static_cast<size_t> (i);
        cut = movedCuts (cut, target, frozen[k] ? zero : attack, release, maxCut);

        const Mask4 idle = (! active) & (cut <= activation);
        const Mask4 deactivating = active & (cut < deactivation);
        const Mask4 filtering = ! (idle | deactivating);
        const Float4 gain = -cut * amountLanes;
        const Mask4 redesigning = filtering & (redesignStep < (gain - designed).abs());
        if (const int events = (deactivating | redesigning).bits(); events != 0)
        {
            std::array<float, 4> designedNow { designed.lane (0), designed.lane (1), designed.lane (2), designed.lane (3) };
            const int redesignBits = redesigning.bits();
            for (size_t g = 0; g < group.size(); ++g)
            {
                if ((events >> g & 1) == 0)
                    continue;
                if ((redesignBits >> g & 1) != 0)
                {
                    designedNow[g] = gain.lane (static_cast<int> (g));
                    group[g]->coefficients = StereoCoefficients (cookbook::peaking (group[g]->shape, designedNow[g]));
                }
                else
                {
                    designedNow[g] = 0.0f;
                    group[g]->state.clear();
                }
            }
            designed = { designedNow[0], designedNow[1], designedNow[2], designedNow[3] };
            designChanged = designChanged | deactivating | redesigning;
        }
        active = filtering;

        const int filteringBits = filtering.bits();
        Double2 pair = signal[k];
        for (size_t g = 0; g < group.size(); ++g)
            if ((filteringBits >> g & 1) != 0)
                pair = group[g]->state.process (group[g]->coefficients, pair).roundedToFloat();
        signal[k] = pair;

        const Float4 filteredCut = Float4::select (filtering, cut, zero);
        lowest = Float4::smaller (Float4::select (filtering, cut, unreached), lowest);
        highest = Float4::larger (filteredCut, highest);
        runMaxCut[k] = std::max (runMaxCut[k], filteredCut.largestLane());
        runHighCut[k] = std::max (runHighCut[k], Float4::select (high, filteredCut, zero).largestLane());
    }

    const int activeBits = active.bits(), changedBits = designChanged.bits();
    for (size_t g = 0; g < group.size(); ++g)
    {
        const auto lane = static_cast<int> (g);
        Band& band = *group[g];
        band.cutDb = cut.lane (lane);
        band.designedGainDb = designed.lane (lane);
        band.active = (activeBits >> g & 1) != 0;
        bandRuns[static_cast<size_t> (firstLive) + g] = { lowest.lane (lane), highest.lane (lane), (changedBits >> g & 1) != 0 };
    }
}
} // namespace velt
