#include "dsp/Float4.h"
#include "dsp/GridBandThresholds.h"
#include "dsp/GridDynamicEq.h"

#include <array>
#include <limits>

namespace velt
{
namespace
{
    /** The cut motion, lane by lane with the roundings of one band alone: a frozen rise adds
        towards * 0, which leaves the cut as it is. */
    Float4 movedCuts (Float4 cut, Float4 target, Float4 rise, Float4 release, Float4 maxCut) noexcept
    {
        const Float4 zero (0.0f), tiny (1e-20f);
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

// Four neighbouring bands as the lanes of one register: their cut motion and their section
// decisions take one set of instructions, and their four sections then run one after the
// other on each sample, four independent recursions that overlap. Deactivations and
// redesigns, which are rare, go lane by lane.
void GridDynamicEq::filterFourOverRun (int firstLane, int from, int count, float cutAmount) noexcept
{
    const auto first = static_cast<size_t> (firstLane);
    std::array<Band*, 4> group {};
    for (size_t g = 0; g < group.size(); ++g)
        group[g] = &bands[static_cast<size_t> (liveBands[first + g])];

    Float4 cut = Float4::load (lanes.cut.data() + first);
    Float4 designed = Float4::load (lanes.designed.data() + first);
    const Float4 target = Float4::load (lanes.target.data() + first);
    Mask4 active = isSet (Float4::load (lanes.active.data() + first));
    const Mask4 high = isSet (Float4::load (lanes.high.data() + first));

    const Float4 zero (0.0f), attack (attackCoef), release (releaseCoef), maxCut (settings.maxCutDb);
    const Float4 activation (gridBand::activationCutDb), deactivation (gridBand::deactivationCutDb);
    const Float4 redesignStep (gridBand::redesignStepDb), amountLanes (cutAmount);
    const Float4 unreached (std::numeric_limits<float>::max());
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
            for (size_t g = 0; g < designedNow.size(); ++g)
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
        for (size_t g = 0; g < 4; ++g)
            if ((filteringBits >> g & 1) != 0)
                pair = group[g]->state.process (group[g]->coefficients, pair).roundedToFloat();
        signal[k] = pair;

        const Float4 filteredCut = Float4::select (filtering, cut, zero);
        lowest = Float4::smaller (Float4::select (filtering, cut, unreached), lowest);
        highest = Float4::larger (filteredCut, highest);
        runMaxCut[k] = std::max (runMaxCut[k], filteredCut.largestLane());
        runHighCut[k] = std::max (runHighCut[k], Float4::select (high, filteredCut, zero).largestLane());
    }

    cut.store (lanes.cut.data() + first);
    designed.store (lanes.designed.data() + first);
    flags (active).store (lanes.active.data() + first);
    lowest.store (lanes.lowest.data() + first);
    highest.store (lanes.highest.data() + first);
    flags (designChanged).store (lanes.designChanged.data() + first);
}
} // namespace velt
