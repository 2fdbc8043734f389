#pragma once

#include "dsp/DeEsser.h"
#include "dsp/GridDynamicEq.h"

#include <array>

namespace velt
{
/** The grid, the de-esser and the total attenuation cap over a chunk.

    The cap's scale for each sample depends on the cuts of the sample before, yet the grid's
    bands are far cheaper to filter band after band over a run than sample by sample. So a run
    of the grid is tried: filtered with the scale of its first sample, then de-essed and capped
    sample by sample. The run is kept when every scale the cap went through would have filtered
    alike, and otherwise taken back and redone sample by sample from the first sample whose
    scale differed. After such a miss the next samples go one by one straight away, for
    longer the more often it happens; the wait is counted in samples, so it holds alike
    whatever lengths the runs have. The plain build always goes sample by sample. */
class CapLookAhead
{
public:
    void prepare (double sampleRate) noexcept;

    /** The cap on the grid's and the de-esser's summed high cut, in dB. */
    void setCapDb (float totalCapDb) noexcept;

    /** Back to no attenuation and no memory of misses. */
    void clear() noexcept;

    /** Runs the grid (nullptr when it is off), the de-esser (when on) and the cap over n
        samples in place. */
    void process (GridDynamicEq* grid, DeEsser& deEsser, bool deEsserOn, float* left, float* right, int n) noexcept;

    /** The cap's scale after the last sample, 1 when nothing is held back. */
    float getScale() const noexcept { return capScale; }
    /** The amount (0..1) the last sample's cuts and de-essing were scaled by. */
    float getLastAmount() const noexcept { return deEssAmount; }

private:
    /** The range of amounts a stretch of de-essing and capping used, and the first sample that
        used another than the stretch's first. */
    struct AmountsUsed
    {
        int firstOther;
        float lowest, highest;
    };

    /** Everything a tried run changes, as it was before the run, so that it can be taken back. */
    struct RunStart
    {
        std::array<float, GridDynamicEq::maxRunLength> left {}, right {};
        DeEsser deEsser;
        float capScale = 1.0f;
    };

    void runGrid (GridDynamicEq& grid, DeEsser& deEsser, bool deEsserOn, float* left, float* right, int n) noexcept;
    bool tryRun (GridDynamicEq& grid, DeEsser& deEsser, bool deEsserOn, float* left, float* right, int n) noexcept;
    void keepRunStart (GridDynamicEq& grid, const DeEsser& deEsser, const float* left, const float* right, int n) noexcept;
    void takeBackRun (GridDynamicEq& grid, DeEsser& deEsser, float* left, float* right, int n) noexcept;
    void runSampleBySample (GridDynamicEq& grid, DeEsser& deEsser, bool deEsserOn, float* left, float* right, int from, int n) noexcept;
    AmountsUsed deEssAndCap (DeEsser& deEsser, bool deEsserOn, float* left, float* right, int from, int count,
                             const GridDynamicEq* gridRun) noexcept;
    template <typename DeEss>
    AmountsUsed cap (int from, int count, const GridDynamicEq* gridRun, DeEss&& deEss) noexcept;
    float currentAmount() const noexcept;

    float capScale = 1.0f;
    float capRelease = 1.0f;
    float workingCapDb = 10.0f;
    float deEssAmount = 1.0f;
    RunStart runStart;
    // In samples: the wait doubles with every miss in a row, from a run's length.
    static constexpr int kFirstWaitAfterMiss = 64, kLongestWaitAfterMiss = 64 * kFirstWaitAfterMiss;
    int samplesToWait = 0, waitAfterMiss = 0;
};
} // namespace velt
