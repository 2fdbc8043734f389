#pragma once

#include "dsp/Biquad.h"
#include "dsp/EngineParameters.h"
#include "dsp/GridDetector.h"
#include "dsp/PairBiquad.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace velt
{
/** The grid fundamentals in `GridParameters::f0Index` order: 44100/128, 48000/128, 44100/512 Hz. */
inline constexpr std::array<double, 3> kPresetF0 { 344.53125, 375.0, 86.1328125 };

struct GridRunLanes;

/** Narrow peaking cuts on the harmonics of a fixed fundamental. A band is lowered only while its
    harmonic has stood out of the neighbouring spectrum of the mid signal by more than the
    threshold for longer than the hold time. Both channels share the band gains. */
class GridDynamicEq
{
public:
    static constexpr int maxBands = GridDetector::maxBands;
    /** A designed gain no cut can ask for, so that the next filtering band designs its section. */
    static constexpr float neverDesigned = -1000.0f;

    struct Band
    {
        float freq = 0.0f;
        float q = 0.5f;
        float cutDb = 0.0f;
        float targetDb = 0.0f;
        float designedGainDb = neverDesigned;
        float timeAboveSec = 0.0f;
        float excessShownDb = 0.0f;
        float excessDb = 0.0f;
        bool active = false;
        PairBiquad coefficients;
        StereoBiquadState state;
        cookbook::PeakingShape shape;
    };

    /** The bands stay below this, where a resampler's low pass leaves harmonics intact and
        below the top of hearing. */
    static double bandLimitHz (double sampleRate) noexcept { return std::min (0.45 * sampleRate, 20000.0); }

    /** Sizes the analysis for the rate, places the bands and clears all state. Allocates. */
    void prepare (double sampleRate, const simd::Kernels& kernels);

    /** Moves the bands to other harmonics when the fundamental, the start harmonic or the width
        mode changed, and then, or when the grid is switched, clears the cuts and the analysis
        and returns true. A new notch width or Q only retunes the bands in place, so dragging
        those controls neither clears nor interrupts a cut. */
    bool setParameters (const GridParameters& parameters) noexcept;

    /** Filters one stereo sample in place; amount (0..1) scales every cut. */
    void process (float& left, float& right, float amount) noexcept;

    /** Room for a kernel's own form of one live section, in doubles. */
    static constexpr int scaledSectionDoubles = 12;

    // A run is begun, filtered, possibly saved and taken back, and finished; CapLookAhead is
    // the one place that drives the calls below in that order.

    /** The longest run that beginRun hands out. */
    static constexpr int maxRunLength = 128;

    /** Follows transients and feeds the analysis over the mid of up to n (<= maxRunLength)
        samples, and returns how many of them, at least one, share the bands' targets: a run
        ends before the sample whose analysis is due, which starts the next run. The caller
        then filters the run and finishes it before asking for the next one. */
    int beginRun (const float* left, const float* right, int n) noexcept;

    /** Moves the cuts and filters samples [from, from + count) of the current run in place,
        band after band, with one amount for all of them. */
    void filterRun (float* left, float* right, int from, int count, float amount) noexcept;

    /** The largest cut at or above 4 kHz on one sample of the run, before scaling; it does
        not depend on the amount. */
    float getRunHighCut (int index) const noexcept { return runHighCut[static_cast<size_t> (index)]; }

    /** Whether the last filterRun would have filtered alike with any amount in [lowest,
        highest] on every sample: no section redesigned and no cut came near a redesign. */
    bool runHoldsFor (float lowest, float highest) const noexcept;

    /** Sets what the meters read after the run's last sample, which used lastAmount. */
    void finishRun (int lastIndex, float lastAmount) noexcept;

    /** Keeps the state of the bands the current run moves, to take the run back. */
    void saveRunStart() noexcept;
    void restoreRunStart() noexcept;

    void clearState() noexcept;

    /** Limits each band's cut share from the next analysis on to guards[band] (0..1), or lifts
        the limit with nullptr; the guards must stay valid while set. */
    void setCutGuards (const float* guards) noexcept { cutGuards = guards; }

    int getBandCount() const noexcept { return bandCount; }
    double getF0() const noexcept { return f0; }
    int getFirstHarmonic() const noexcept { return firstHarmonic; }
    /** Band's current cut in dB, before scaling by the amount. */
    float getBandCut (int band) const noexcept { return bands[static_cast<size_t> (band)].cutDb; }
    const Band& getBand (int band) const noexcept { return bands[static_cast<size_t> (band)]; }
    float getAmount() const noexcept { return amount; }
    bool isTransient() const noexcept { return transient; }
    /** Largest cut among the filtering bands at or above 4 kHz, before scaling. */
    float getHighCutRaw() const noexcept { return highCutRaw; }
    float getHighCutScaled() const noexcept { return highCutScaled; }
    float getMaxCutScaled() const noexcept { return maxCutScaled; }
    int getFftSize() const noexcept { return detector.getFftSize(); }
    int getHop() const noexcept { return detector.getHop(); }

private:
    void rebuildBands() noexcept;
    void placeBand (Band& band, double frequency) noexcept;
    void collectLiveBands() noexcept;
    void retuneBands() noexcept;
    double harmonicFrequency (int band) const noexcept;
    float bandQ (double frequency) const noexcept;
    void updateTimeConstants() noexcept;

    /** Follows the transients over the mid of samples [from, to), marking each frozen or not. */
    void followTransients (const float* mid, int from, int to) noexcept;
    void analyse() noexcept;
    void updateTarget (Band& band, float hold, float share) noexcept;

    void packLiveBands() noexcept;
    void forgetScaledSections() noexcept { scaleKeys.fill (-1); }
    void publishLiveBands() noexcept;
    GridRunLanes runLanes (int from, int count, float amount) noexcept;

    GridParameters settings;
    double sampleRate = 48000.0;
    double f0 = kPresetF0[0];
    double maxBandFreq = 20000.0;
    int32_t firstHarmonic = 1;
    int32_t bandCount = 0;
    float amount = 1.0f;
    GridDetector detector;
    const float* cutGuards = nullptr;
    const simd::Kernels* kernels = &simd::kernelsForThisMachine();
    // One more than the bands there can be: the last never gets a frequency and rests for ever.
    std::array<Band, maxBands + 1> bands {};
    static constexpr int16_t spareBand = maxBands;
    // The live lanes come in whole groups of the widest kernel's register.
    static constexpr int laneGroup = 8;
    static_assert (maxBands % laneGroup == 0);
    // Every band that is not resting, in cascade order, then the spare band up to a whole
    // group of lanes. A band leaves rest only when an analysis gives it a target, so the list
    // is refreshed after each analysis and each clear.
    std::array<int16_t, maxBands> liveBands {};
    // Where each live lane's record is in bytes from the first, which spares the kernels a
    // multiplication by the record's size on every section; offsets, so that a copy is whole.
    std::array<uint32_t, maxBands> liveOffsets {};
    int32_t liveCount = 0;
    float attackCoef = 1.0f, releaseCoef = 1.0f;
    float excessCoef = 1.0f;
    float fastEnv = 0.0f, fastAttack = 1.0f, fastRelease = 1.0f;
    float slowEnv = 0.0f, slowCoef = 1.0f;
    bool transient = false;
    float maxCutScaled = 0.0f;
    float highCutScaled = 0.0f, highCutRaw = 0.0f;

    // The current run. Its first sample may have been fed to the analysis already by the run
    // before, which stopped there because that sample's analysis was due.
    bool firstSampleFed = false;
    bool firstSampleFrozen = false;
    std::array<bool, maxRunLength> frozen {};
    std::array<Double2, maxRunLength> signal {};
    std::array<float, maxRunLength> runMaxCut {}, runHighCut {};

    /** The moving values of the live bands in cascade order, one array per value, padded to
        whole groups so that a group of bands fills a register; flags are 1 or 0. The band
        records get cut, design and activity back after every run. */
    struct LiveLanes
    {
        alignas (16) std::array<float, maxBands> cut, target, designed, active, high;
        // Over the last run: the range of each band's cut while it filtered (empty when
        // lowest is above highest), and whether its section's design moved.
        alignas (16) std::array<float, maxBands> lowest, highest, designChanged;
    };
    struct LaneStart
    {
        float cut, designed, active;
        PairBiquad coefficients;
        StereoBiquadState state;
    };
    LiveLanes lanes {};
    std::array<LaneStart, maxBands> runStart {};
    // The kernels' own forms of the live sections; whatever moves a design or the lanes'
    // bands clears the keys.
    alignas (32) std::array<double, maxBands * scaledSectionDoubles> scaledSections {};
    std::array<int32_t, maxBands / laneGroup> scaleKeys {};
    int32_t laneCount = 0;
};
} // namespace velt
