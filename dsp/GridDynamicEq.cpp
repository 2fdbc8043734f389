#include "dsp/GridDynamicEq.h"

#include "dsp/GridBandThresholds.h"
#include "dsp/OnePole.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velt
{
namespace
{
    constexpr int highestStartHarmonic = 20;
    constexpr double minimumBandwidthHz = 0.5;
    constexpr double minimumQ = 0.5, maximumQ = 8000.0;

    using gridBand::activationCutDb, gridBand::deactivationCutDb, gridBand::redesignStepDb, gridBand::highBandHz;

    // Stays empty (lowest above highest) while the band does not filter.
    GridDynamicEq::BandRun emptyRun() noexcept
    {
        return { std::numeric_limits<float>::max(), 0.0f, false };
    }

    constexpr float transientFloor = 1e-6f;
    // 8 dB of the fast follower over the slow one, as an amplitude ratio to spare two
    // logarithms per sample.
    constexpr float transientRatio = 2.5118864f;

    double boundedSpeed (float speed) noexcept { return std::clamp (static_cast<double> (speed), 0.1, 10.0); }

    void resetFilter (GridDynamicEq::Band& band) noexcept
    {
        band.state.clear();
    }

    void dropTarget (GridDynamicEq::Band& band) noexcept
    {
        band.targetDb = 0.0f;
        band.timeAboveSec = 0.0f;
        band.excessShownDb = 0.0f;
    }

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

    void moveCut (GridDynamicEq::Band& band, const GridDynamicEq::CutMotion& motion) noexcept
    {
        const float towards = band.targetDb - band.cutDb;
        if (towards > 0.0f)
        {
            if (! motion.frozen)
                band.cutDb += towards * motion.attack;
        }
        else
        {
            band.cutDb += towards * motion.release;
        }
        band.cutDb = limitedCut (flushTiny (band.cutDb), motion.maxCutDb);
    }

    /** What filtering one sample did to a band. */
    enum class BandStep
    {
        idle,
        filtered,
        redesignedAndFiltered,
        deactivated
    };

    /** Runs the band's section on the pair unless the band is idle. */
    BandStep filterBand (GridDynamicEq::Band& band, Double2& pair, float amount) noexcept
    {
        if (! band.active && band.cutDb <= activationCutDb)
            return BandStep::idle;

        if (band.active && band.cutDb < deactivationCutDb)
        {
            band.active = false;
            band.designedGainDb = 0.0f;
            resetFilter (band);
            return BandStep::deactivated;
        }

        auto step = BandStep::filtered;
        const float gainDb = -band.cutDb * amount;
        if (needsRedesign (gainDb, band.designedGainDb))
        {
            band.coefficients = StereoCoefficients (cookbook::peaking (band.shape, gainDb));
            band.designedGainDb = gainDb;
            step = BandStep::redesignedAndFiltered;
        }

        band.active = true;
        pair = band.state.process (band.coefficients, pair).roundedToFloat();
        return step;
    }

    /** One band's cut motion and section on one sample, with what it did added to its record
        and to the sample's largest cuts. */
    inline void stepBand (GridDynamicEq::Band& band, GridDynamicEq::BandRun& run, const GridDynamicEq::CutMotion& motion, Double2& pair,
                          float& largestCut, float& largestHighCut, float amount) noexcept
    {
        moveCut (band, motion);

        const BandStep step = filterBand (band, pair, amount);
        if (step == BandStep::idle)
            return;
        run.designChanged = run.designChanged || step != BandStep::filtered;
        if (step == BandStep::deactivated)
            return;

        run.lowestCut = std::min (run.lowestCut, band.cutDb);
        run.highestCut = std::max (run.highestCut, band.cutDb);
        largestCut = std::max (largestCut, band.cutDb);
        if (band.freq >= highBandHz)
            largestHighCut = std::max (largestHighCut, band.cutDb);
    }
}

void GridDynamicEq::prepare (double rate)
{
    sampleRate = rate;
    analysis.prepare (rate);
    fastAttack = onePoleCoefficientFloat (0.001, rate);
    fastRelease = onePoleCoefficientFloat (0.060, rate);
    slowCoef = onePoleCoefficientFloat (0.120, rate);
    updateTimeConstants();
    rebuildBands();
    clearState();
}

void GridDynamicEq::setParameters (const GridParameters& parameters) noexcept
{
    const GridParameters old = settings;
    settings = parameters;

    const bool harmonicsMoved = parameters.fixedBandwidth != old.fixedBandwidth || parameters.f0Index != old.f0Index
                                || std::abs (parameters.startHarmonic - old.startHarmonic) > 0.01f;
    const bool widthMoved = std::abs (parameters.bandwidthHz - old.bandwidthHz) > 0.001f
                            || std::abs (parameters.q - old.q) > 0.001f;

    if (harmonicsMoved)
        rebuildBands();
    else if (widthMoved)
        retuneBands();

    updateTimeConstants();
}

// Placed bands keep their cut, target and excess history; whoever moves the layout decides
// whether those go as well.
void GridDynamicEq::rebuildBands() noexcept
{
    const bool knownIndex = settings.f0Index >= 0 && settings.f0Index < static_cast<int32_t> (kPresetF0.size());
    f0 = kPresetF0[knownIndex ? static_cast<size_t> (settings.f0Index) : 0];
    maxBandFreq = std::min (0.45 * sampleRate, 20000.0);
    firstHarmonic = std::clamp (static_cast<int32_t> (std::lround (settings.startHarmonic)), 1, highestStartHarmonic);

    for (bandCount = 0; bandCount < maxBands; ++bandCount)
    {
        const double frequency = harmonicFrequency (bandCount);
        if (frequency >= maxBandFreq)
            break;

        placeBand (bands[static_cast<size_t> (bandCount)], frequency);
    }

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

void GridDynamicEq::collectLiveBands() noexcept
{
    liveCount = 0;
    for (int k = 0; k < bandCount; ++k)
        if (! isResting (bands[static_cast<size_t> (k)]))
            liveBands[static_cast<size_t> (liveCount++)] = static_cast<int16_t> (k);
}

void GridDynamicEq::retuneBands() noexcept
{
    for (int k = 0; k < bandCount; ++k)
    {
        Band& band = bands[static_cast<size_t> (k)];
        band.q = bandQ (harmonicFrequency (k));
        band.shape = cookbook::peakingShape (band.freq, band.q, sampleRate);
        band.designedGainDb = neverDesigned;
    }
}

double GridDynamicEq::harmonicFrequency (int band) const noexcept
{
    return (firstHarmonic + band) * f0;
}

float GridDynamicEq::bandQ (double frequency) const noexcept
{
    const double q = settings.fixedBandwidth ? frequency / std::max (static_cast<double> (settings.bandwidthHz), minimumBandwidthHz)
                                             : static_cast<double> (settings.q);
    return static_cast<float> (std::clamp (q, minimumQ, maximumQ));
}

void GridDynamicEq::updateTimeConstants() noexcept
{
    const double speed = boundedSpeed (settings.speed);
    attackCoef = onePoleCoefficientFloat (0.010 / speed, sampleRate);
    releaseCoef = onePoleCoefficientFloat (0.150 / speed, sampleRate);
    excessCoef = onePoleCoefficientFloat (0.120 / speed, 1.0 / analysis.getHopSeconds());
}

void GridDynamicEq::clearState() noexcept
{
    analysis.clear();
    for (Band& band : bands)
    {
        band.cutDb = band.targetDb = 0.0f;
        band.designedGainDb = neverDesigned;
        band.timeAboveSec = band.excessShownDb = band.excessDb = 0.0f;
        band.active = false;
        resetFilter (band);
    }
    liveCount = 0;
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
    for (; i < n; ++i)
    {
        const auto k = static_cast<size_t> (i);
        const float mid = (left[k] + right[k]) * 0.5f;
        followTransients (std::abs (mid));
        frozen[k] = transient;
        if (! analysis.push (mid))
            continue;
        if (i > 0)
        {
            firstSampleFed = true;
            firstSampleFrozen = transient;
            return i;
        }
        analyse();
    }
    return n;
}

void GridDynamicEq::filterRun (float* left, float* right, int from, int count, float cutAmount) noexcept
{
    for (int i = from; i < from + count; ++i)
    {
        const auto k = static_cast<size_t> (i);
        signal[k] = Double2 (left[k], right[k]);
        runMaxCut[k] = runHighCut[k] = 0.0f;
    }
    filterBandsOverRun (from, count, cutAmount);
    for (int i = from; i < from + count; ++i)
    {
        const auto k = static_cast<size_t> (i);
        left[k] = signal[k].leftFloat();
        right[k] = signal[k].rightFloat();
    }
}

void GridDynamicEq::filterBandsOverRun (int from, int count, float cutAmount) noexcept
{
    int first = 0;
    for (; first + 4 <= liveCount; first += 4)
        filterFourOverRun (first, from, count, cutAmount);
    for (; first < liveCount; ++first)
        filterOneOverRun (first, from, count, cutAmount);
}

// Worked on as a local copy, which cannot alias the run's buffers and so stays in registers.
void GridDynamicEq::filterOneOverRun (int live, int from, int count, float cutAmount) noexcept
{
    Band& stored = bands[static_cast<size_t> (liveBands[static_cast<size_t> (live)])];
    Band band = stored;
    BandRun run = emptyRun();
    for (int i = from; i < from + count; ++i)
    {
        const auto k = static_cast<size_t> (i);
        stepBand (band, run, motionAt (k), signal[k], runMaxCut[k], runHighCut[k], cutAmount);
    }
    stored = band;
    bandRuns[static_cast<size_t> (live)] = run;
}

GridDynamicEq::CutMotion GridDynamicEq::motionAt (size_t sample) const noexcept
{
    return { attackCoef, releaseCoef, settings.maxCutDb, frozen[sample] };
}


// A section's design moves only where |-cut * amount - designed| passes the step. Products
// and differences round monotonically, so a band whose cut stayed in [lowest, highest] keeps
// its section for every amount in a range when it keeps it at the range's two corners.
bool GridDynamicEq::runHoldsFor (float lowestAmount, float highestAmount) const noexcept
{
    for (int i = 0; i < liveCount; ++i)
    {
        const auto live = static_cast<size_t> (i);
        const BandRun& run = bandRuns[live];
        if (run.lowestCut > run.highestCut)
            continue;
        const float designed = bands[static_cast<size_t> (liveBands[live])].designedGainDb;
        if (run.designChanged || needsRedesign (-run.lowestCut * lowestAmount, designed)
            || needsRedesign (-run.highestCut * highestAmount, designed))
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
}

void GridDynamicEq::saveRunStart() noexcept
{
    for (int i = 0; i < liveCount; ++i)
    {
        const auto k = static_cast<size_t> (liveBands[static_cast<size_t> (i)]);
        runStart[k] = bands[k];
    }
}

void GridDynamicEq::restoreRunStart() noexcept
{
    for (int i = 0; i < liveCount; ++i)
    {
        const auto k = static_cast<size_t> (liveBands[static_cast<size_t> (i)]);
        bands[k] = runStart[k];
    }
}

void GridDynamicEq::followTransients (float level) noexcept
{
    fastEnv = flushTiny (fastEnv + (level - fastEnv) * (level > fastEnv ? fastAttack : fastRelease));
    slowEnv = flushTiny (slowEnv + (level - slowEnv) * slowCoef);
    transient = std::max (fastEnv, transientFloor) > transientRatio * std::max (slowEnv, transientFloor);
}

void GridDynamicEq::analyse() noexcept
{
    if (analysis.isSilent())
    {
        for (int k = 0; k < bandCount; ++k)
            dropTarget (bands[static_cast<size_t> (k)]);
    }
    else
    {
        const float hold = std::max (settings.holdMs * 0.001f / std::max (settings.speed, 0.25f), 0.002f);
        for (int k = 0; k < bandCount; ++k)
            updateTarget (bands[static_cast<size_t> (k)], hold);
    }
    collectLiveBands();
}

void GridDynamicEq::updateTarget (Band& band, float hold) noexcept
{
    const auto excess = analysis.excessOverNeighbours (band.freq, f0);
    if (! excess)
    {
        dropTarget (band);
        return;
    }

    band.excessDb += (*excess - band.excessDb) * excessCoef;
    band.excessShownDb = band.excessDb;
    const bool above = band.excessDb > settings.thresholdDb;
    band.timeAboveSec = above ? band.timeAboveSec + static_cast<float> (analysis.getHopSeconds()) : 0.0f;

    const float target = band.timeAboveSec >= hold ? limitedCut (band.excessDb - settings.thresholdDb, settings.maxCutDb) : 0.0f;
    // A transient never deepens a cut: its energy would be read as a standing line.
    band.targetDb = transient ? std::min (target, band.cutDb) : target;
}
} // namespace velt
