/*
 * Turns the spectral excess of a harmonic comb into smoothed peaking cuts on a stereo signal. An
 * analysis sets targets in the band records, and the bands that are not at rest are packed into
 * lanes, where a kernel moves the cuts and filters the samples run by run. A run is begun,
 * filtered and then finished. Finishing copies the moved cuts from the lanes to the records, which
 * has to happen before the next analysis packs the lanes from those records again. Parameter
 * changes either retune the bands in place or lay them out anew and clear the state.
 */
#include "dsp/GridDynamicEq.h"

#include "dsp/GridBandLanes.h"
#include "dsp/GridBandThresholds.h"
#include "dsp/OnePole.h"
#include "dsp/simd/Target.h"

#include <algorithm>
#include <cmath>

namespace velt
{
namespace
{
    constexpr int highestStartHarmonic = 20;
    // Keeps the division in bandQ finite when the bandwidth is set to zero.
    constexpr double minimumBandwidthHz = 0.5;
    constexpr double minimumQ = 0.5, maximumQ = 8000.0;

    using gridBand::redesignStepDb;

    // Both followers are raised to this before they are compared, so silence gives a ratio of 1
    // and never counts as a transient.
    constexpr float transientFloor = 1e-6f;
    // 8 dB of the fast follower over the slow one, as an amplitude ratio to spare two
    // logarithms per sample.
    constexpr float transientRatio = 2.5118864f;

    double boundedSpeed (float speed) noexcept { return std::clamp (static_cast<double> (speed), 0.1, 10.0); }

    // Clears only the signal memory. The coefficients stay until a redesign, which callers force
    // by setting designedGainDb to neverDesigned.
    void resetFilter (GridDynamicEq::Band& band) noexcept
    {
        band.state.clear();
    }

    // Leaves cutDb alone, so the cut releases towards 0 over the coming runs instead of jumping.
    // excessDb also stays, so smoothing resumes from its old value, but the hold time starts again
    // from zero.
    void dropTarget (GridDynamicEq::Band& band) noexcept
    {
        band.targetDb = 0.0f;
        band.timeAboveSec = 0.0f;
        band.excessShownDb = 0.0f;
    }

    // The lower bound is applied last, so a negative limit also gives no cut. With a limit of 6
    // dB, 9 becomes 6 and -2 becomes 0.
    float limitedCut (float cutDb, float maxCutDb) noexcept
    {
        return std::max (0.0f, std::min (cutDb, maxCutDb));
    }

    /** Nothing to move and nothing to filter: the cut would stay at 0 and the band idle. */
    bool isResting (const GridDynamicEq::Band& band) noexcept
    {
        return ! band.active && band.cutDb == 0.0f && band.targetDb == 0.0f;
    }

    bool needsRedesign (float gainDb, float designedGainDb) noexcept
    {
        return std::abs (gainDb - designedGainDb) > redesignStepDb;
    }
}

// The detector comes first because the time constants need its hop and rebuildBands looks up its
// bins. clearState comes last because rebuildBands keeps the cuts of the bands it places.
void GridDynamicEq::prepare (double rate, const simd::Kernels& kernelSet)
{
    sampleRate = rate;
    kernels = &kernelSet;
    detector.prepare (rate, kernelSet);
    fastAttack = onePoleCoefficientFloat (0.001, rate);
    fastRelease = onePoleCoefficientFloat (0.060, rate);
    slowCoef = onePoleCoefficientFloat (0.120, rate);
    updateTimeConstants();
    rebuildBands();
    clearState();
}

bool GridDynamicEq::setParameters (const GridParameters& parameters) noexcept
{
    const GridParameters old = settings;
    settings = parameters;
    detector.setMode (parameters.detection);

    const bool harmonicsMoved = parameters.fixedBandwidth != old.fixedBandwidth || parameters.f0Index != old.f0Index
                                || std::abs (parameters.startHarmonic - old.startHarmonic) > 0.01f;
    // Both width settings are compared whichever one the mode uses, so a change to the idle one
    // merely retunes to the same Q.
    const bool widthMoved = std::abs (parameters.bandwidthHz - old.bandwidthHz) > 0.001f
                            || std::abs (parameters.q - old.q) > 0.001f;

    // A rebuild already computes each placed band's Q and shape, so the retune is needed only when
    // the harmonics stay put.
    if (harmonicsMoved)
        rebuildBands();
    else if (widthMoved)
        retuneBands();

    updateTimeConstants();
    const bool startsOver = harmonicsMoved || parameters.on != old.on;
    if (startsOver)
        clearState();
    return startsOver;
}

// Placed bands keep their cut, target and excess history; whoever moves the layout decides
// whether those go as well.
void GridDynamicEq::rebuildBands() noexcept
{
    // An index outside the table falls back to its first entry, so the lookup stays in bounds.
    const bool knownIndex = settings.f0Index >= 0 && settings.f0Index < static_cast<int32_t> (kPresetF0.size());
    f0 = kPresetF0[knownIndex ? static_cast<size_t> (settings.f0Index) : 0];
    maxBandFreq = bandLimitHz (sampleRate);
    firstHarmonic = std::clamp (static_cast<int32_t> (std::lround (settings.startHarmonic)), 1, highestStartHarmonic);

    // The member is the loop counter, so it ends as the number of bands placed. At 48 kHz with f0
    // 375 Hz from harmonic 1, the limit is 20 kHz: harmonic 53 at 19875 Hz is the last one in, and
    // 54 at 20250 Hz stops the loop.
    for (bandCount = 0; bandCount < maxBands; ++bandCount)
    {
        const double frequency = harmonicFrequency (bandCount);
        if (frequency >= maxBandFreq)
            break;

        placeBand (bands[static_cast<size_t> (bandCount)], frequency);
    }
    // The detector gets the same layout, so that band k means the same harmonic there as here.
    detector.placeBands (f0, firstHarmonic, bandCount);

    // Runs to the end of the array and so covers the spare band too, which must have no cut
    // because it pads the lanes.
    for (size_t k = static_cast<size_t> (bandCount); k < bands.size(); ++k)
    {
        Band& unused = bands[k];
        unused.cutDb = unused.targetDb = unused.excessShownDb = 0.0f;
        unused.designedGainDb = neverDesigned;
        unused.active = false;
        resetFilter (unused);
    }
    collectLiveBands();
}

void GridDynamicEq::placeBand (Band& band, double frequency) noexcept
{
    band.freq = static_cast<float> (frequency);
    band.q = bandQ (frequency);
    band.shape = cookbook::peakingShape (band.freq, band.q, sampleRate);
    band.designedGainDb = neverDesigned;
    band.active = false;
    resetFilter (band);
}

// Walks the bands in ascending order, which fixes the cascade order. A band whose target has
// dropped to 0 stays listed while it still has a cut or is active, so that it can finish its
// release.
void GridDynamicEq::collectLiveBands() noexcept
{
    liveCount = 0;
    for (int k = 0; k < bandCount; ++k)
        if (! isResting (bands[static_cast<size_t> (k)]))
            liveBands[static_cast<size_t> (liveCount++)] = static_cast<int16_t> (k);
    packLiveBands();
}

// The lanes past the last live band hold the spare band: its cut stays 0, so it never filters.
void GridDynamicEq::packLiveBands() noexcept
{
    forgetScaledSections();
    // Rounds up to whole groups: 9 live bands take 16 lanes, and none take 0. As maxBands is a
    // multiple of the group, the result never overruns the arrays.
    laneCount = (liveCount + laneGroup - 1) / laneGroup * laneGroup;
    for (int i = 0; i < laneCount; ++i)
    {
        const auto lane = static_cast<size_t> (i);
        if (i >= liveCount)
            liveBands[lane] = spareBand;
        const auto index = static_cast<size_t> (liveBands[lane]);
        const Band& band = bands[index];
        liveOffsets[lane] = static_cast<uint32_t> (index * sizeof (Band));
        lanes.cut[lane] = band.cutDb;
        lanes.target[lane] = band.targetDb;
        lanes.designed[lane] = band.designedGainDb;
        lanes.active[lane] = band.active ? 1.0f : 0.0f;
        lanes.high[lane] = band.freq >= gridBand::highBandHz ? 1.0f : 0.0f;
    }
}

// Padding lanes are left out because they all refer to the one spare record. Targets are not
// copied because a run does not change them.
void GridDynamicEq::publishLiveBands() noexcept
{
    for (int i = 0; i < liveCount; ++i)
    {
        const auto lane = static_cast<size_t> (i);
        Band& band = bands[static_cast<size_t> (liveBands[lane])];
        band.cutDb = lanes.cut[lane];
        band.designedGainDb = lanes.designed[lane];
        band.active = lanes.active[lane] != 0.0f;
    }
}

// Frequencies, cuts and filter memories stay, so the sound carries on. The lanes hold their own
// copy of the designed gain and must be packed again to see the reset. That reads the cuts from
// the records, so the last run has to be finished first.
void GridDynamicEq::retuneBands() noexcept
{
    for (int k = 0; k < bandCount; ++k)
    {
        Band& band = bands[static_cast<size_t> (k)];
        band.q = bandQ (harmonicFrequency (k));
        band.shape = cookbook::peakingShape (band.freq, band.q, sampleRate);
        band.designedGainDb = neverDesigned;
    }
    packLiveBands();
}

double GridDynamicEq::harmonicFrequency (int band) const noexcept
{
    return (firstHarmonic + band) * f0;
}

float GridDynamicEq::bandQ (double frequency) const noexcept
{
    // A fixed width in Hz needs a Q that grows with frequency: 10 Hz wide is Q 100 at 1 kHz and Q
    // 1000 at 10 kHz. Otherwise all bands share one Q.
    const double q = settings.fixedBandwidth ? frequency / std::max (static_cast<double> (settings.bandwidthHz), minimumBandwidthHz)
                                             : static_cast<double> (settings.q);
    return static_cast<float> (std::clamp (q, minimumQ, maximumQ));
}

void GridDynamicEq::updateTimeConstants() noexcept
{
    const double speed = boundedSpeed (settings.speed);
    attackCoef = onePoleCoefficientFloat (0.010 / speed, sampleRate);
    releaseCoef = onePoleCoefficientFloat (0.150 / speed, sampleRate);
    // The excess is smoothed once per analysis, not per sample, so the rate here is analyses per
    // second. At speed 2 the 120 ms constant becomes 60 ms.
    excessCoef = onePoleCoefficientFloat (0.120 / speed, 1.0 / detector.getHopSeconds());
}

// The bands are emptied before the live list is collected, which leaves no lanes. A sample already
// fed for the next run is forgotten too, since the analysis it completed has been cleared.
void GridDynamicEq::clearState() noexcept
{
    detector.clear();
    for (Band& band : bands)
    {
        band.cutDb = band.targetDb = 0.0f;
        band.designedGainDb = neverDesigned;
        band.timeAboveSec = band.excessShownDb = band.excessDb = 0.0f;
        band.active = false;
        resetFilter (band);
    }
    collectLiveBands();
    firstSampleFed = false;
    fastEnv = slowEnv = 0.0f;
    transient = false;
    maxCutScaled = highCutScaled = highCutRaw = 0.0f;
}

void GridDynamicEq::process (float& left, float& right, float cutAmount) noexcept
{
    beginRun (&left, &right, 1);
    filterRun (&left, &right, 0, 1, cutAmount);
    finishRun (0, cutAmount);
}

// If the analysis completes on sample 49 of 128, the run is 49 samples long and that sample opens
// the next run. The caller must pass it again as sample 0; it is not fed twice, and its stored
// transient flag is used.
int GridDynamicEq::beginRun (const float* left, const float* right, int n) noexcept
{
    int i = 0;
    if (firstSampleFed)
    {
        frozen[0] = firstSampleFrozen;
        firstSampleFed = false;
        analyse();
        i = 1;
    }
    // The transients are followed only up to the sample whose analysis is due, which reads them.
    std::array<float, maxRunLength> mid;
    while (i < n)
    {
        const int start = i;
        for (const int end = std::min (n, i + detector.samplesToNextAnalysis()); i < end; ++i)
        {
            const auto k = static_cast<size_t> (i);
            mid[k] = (left[k] + right[k]) * 0.5f;
        }
        // Has to come before the push, because analyse reads the transient state as of the sample
        // that completes the spectrum.
        followTransients (mid.data(), start, i);
        if (! detector.push (mid.data() + start, i - start))
            continue;
        // The sample that completed the analysis starts the next run, unless it starts this one.
        if (const int due = i - 1; due > 0)
        {
            firstSampleFed = true;
            firstSampleFrozen = transient;
            return due;
        }
        // Reached when sample 0 itself completed the analysis: the new targets then hold from the
        // start of this run, and feeding goes on.
        analyse();
    }
    return n;
}

void GridDynamicEq::filterRun (float* left, float* right, int from, int count, float cutAmount) noexcept
{
    // With every band resting nothing filters and no cut moves: the samples pass as they are.
    if (laneCount == 0)
    {
        // getRunHighCut and finishRun read these even when nothing was filtered, so values from an
        // earlier run must not remain.
        std::fill_n (runMaxCut.begin() + from, count, 0.0f);
        std::fill_n (runHighCut.begin() + from, count, 0.0f);
        return;
    }
    for (int i = from; i < from + count; ++i)
    {
        const auto k = static_cast<size_t> (i);
        signal[k] = Double2 (left[k], right[k]);
        runMaxCut[k] = runHighCut[k] = 0.0f;
    }
    kernels->filterGridRun (runLanes (from, count, cutAmount));
    for (int i = from; i < from + count; ++i)
    {
        const auto k = static_cast<size_t> (i);
        left[k] = signal[k].leftFloat();
        right[k] = signal[k].rightFloat();
    }
}

GridRunLanes GridDynamicEq::runLanes (int from, int count, float cutAmount) noexcept
{
    // The members are filled by position, so this order must match the declaration of
    // GridRunLanes. The pointers lead into this object, and the kernel's changes land directly in
    // its lanes and records.
    return { reinterpret_cast<unsigned char*> (bands.data()),
             liveOffsets.data(),
             laneCount,
             lanes.cut.data(),
             lanes.designed.data(),
             lanes.active.data(),
             lanes.target.data(),
             lanes.high.data(),
             lanes.lowest.data(),
             lanes.highest.data(),
             lanes.designChanged.data(),
             signal.data(),
             frozen.data(),
             runMaxCut.data(),
             runHighCut.data(),
             scaledSections.data(),
             scaleKeys.data(),
             from,
             count,
             attackCoef,
             releaseCoef,
             settings.maxCutDb,
             cutAmount };
}

// A section's design moves only where |-cut * amount - designed| passes the step. Products
// and differences round monotonically, so a band whose cut stayed in [lowest, highest] keeps
// its section for every amount in a range when it keeps it at the range's two corners.
bool GridDynamicEq::runHoldsFor (float lowestAmount, float highestAmount) const noexcept
{
    for (int i = 0; i < liveCount; ++i)
    {
        const auto lane = static_cast<size_t> (i);
        // An empty range means the band did not filter during the run, so the amount could not
        // matter to it.
        if (lanes.lowest[lane] > lanes.highest[lane])
            continue;
        // With a design of -3 dB and a cut that stayed at 3 dB, an amount of 0.98 asks for -2.94
        // and keeps the section, while 0.9 asks for -2.7 and would redesign it.
        const float designed = lanes.designed[lane];
        if (lanes.designChanged[lane] != 0.0f || needsRedesign (-lanes.lowest[lane] * lowestAmount, designed)
            || needsRedesign (-lanes.highest[lane] * highestAmount, designed))
            return false;
    }
    return true;
}

void GridDynamicEq::finishRun (int lastIndex, float lastAmount) noexcept
{
    const auto k = static_cast<size_t> (lastIndex);
    amount = lastAmount;
    highCutRaw = runHighCut[k];
    highCutScaled = highCutRaw * lastAmount;
    maxCutScaled = runMaxCut[k] * lastAmount;
    publishLiveBands();
}

// A run moves the cuts, designs and activity in the lanes and the sections in the bands;
// targets stay until the next run.
void GridDynamicEq::saveRunStart() noexcept
{
    for (int i = 0; i < liveCount; ++i)
    {
        const auto lane = static_cast<size_t> (i);
        const Band& band = bands[static_cast<size_t> (liveBands[lane])];
        // Saved by lane, not by band, so a restore is valid only while the lanes still hold the
        // same bands, before another analysis packs them.
        runStart[lane] = { lanes.cut[lane], lanes.designed[lane], lanes.active[lane], band.coefficients, band.state };
    }
}

void GridDynamicEq::restoreRunStart() noexcept
{
    // The kernels' own forms may derive from designs that are about to be taken back, so they must
    // not be reused.
    forgetScaledSections();
    for (int i = 0; i < liveCount; ++i)
    {
        const auto lane = static_cast<size_t> (i);
        const LaneStart& start = runStart[lane];
        lanes.cut[lane] = start.cut;
        lanes.designed[lane] = start.designed;
        lanes.active[lane] = start.active;
        Band& band = bands[static_cast<size_t> (liveBands[lane])];
        band.coefficients = start.coefficients;
        band.state = start.state;
    }
}

// Each sample waits on the one before through the envelopes, so they stay in registers over
// the stretch rather than pass through memory.
void GridDynamicEq::followTransients (const float* mid, int from, int to) noexcept
{
    float fast = fastEnv, slow = slowEnv;
    bool now = transient;
    const float attack = fastAttack, release = fastRelease, slowCoefficient = slowCoef;
    for (int i = from; i < to; ++i)
    {
        const float level = std::abs (mid[i]);
        fast = flushTiny (fast + (level - fast) * (level > fast ? attack : release));
        slow = flushTiny (slow + (level - slow) * slowCoefficient);
        // A fast level of 0.3 over a slow one of 0.1 passes, since 0.3 exceeds about 0.251; 0.2
        // over 0.1 does not.
        now = std::max (fast, transientFloor) > transientRatio * std::max (slow, transientFloor);
        frozen[static_cast<size_t> (i)] = now;
    }
    fastEnv = fast;
    slowEnv = slow;
    transient = now;
}

void GridDynamicEq::analyse() noexcept
{
    if (detector.isSilent())
    {
        for (int k = 0; k < bandCount; ++k)
            dropTarget (bands[static_cast<size_t> (k)]);
    }
    else
    {
        // A hold of 100 ms at speed 2 becomes 50 ms. Speeds under 0.25 stretch it no further than
        // four times, and it never falls below 2 ms.
        const float hold = std::max (settings.holdMs * 0.001f / std::max (settings.speed, 0.25f), 0.002f);
        for (int k = 0; k < bandCount; ++k)
        {
            const float share = detector.cutShare (k);
            updateTarget (bands[static_cast<size_t> (k)], hold, cutGuards != nullptr ? share * cutGuards[k] : share);
        }
    }
    // New targets can wake bands or let them rest, and the kernel sees targets only through the
    // lanes, so these are packed again.
    collectLiveBands();
}

void GridDynamicEq::updateTarget (Band& band, float hold, float share) noexcept
{
    const auto excess = detector.excessOverNeighbours (band.freq, f0);
    if (! excess)
    {
        dropTarget (band);
        return;
    }

    band.excessDb += (*excess - band.excessDb) * excessCoef;
    band.excessShownDb = band.excessDb;
    const bool above = band.excessDb > settings.thresholdDb;
    // Time advances by whole hops and restarts once the smoothed excess is no longer above the
    // threshold. With a 20 ms hop and a 50 ms hold, the third analysis in a row opens the cut.
    band.timeAboveSec = above ? band.timeAboveSec + static_cast<float> (detector.getHopSeconds()) : 0.0f;

    // The share scales the cut after the limit: 10 dB of excess over a threshold of 6 earns 4, a
    // limit of 3 makes it 3, and a share of 0.5 leaves 1.5 dB.
    const float target = band.timeAboveSec >= hold ? share * limitedCut (band.excessDb - settings.thresholdDb, settings.maxCutDb) : 0.0f;
    // A transient never deepens a cut: its energy would be read as a standing line.
    band.targetDb = transient ? std::min (target, band.cutDb) : target;
}
} // namespace velt
