#pragma once

#include "dsp/EngineParameters.h"
#include "dsp/GridAnalysis.h"
#include "dsp/GridLineCoherence.h"

#include <array>
#include <cstdint>
#include <optional>

namespace velt
{
/** What the grid asks of each band after every analysis: how far its harmonic stands out of
    its neighbours, and what share of the cut that earns the detection mode lets through. In
    level mode a band is cut for standing out, whatever put it there; in locked mode only as
    far as its line is also the periodic component that a block-wise process leaves behind.
    Both modes follow their lines all the time, so that switching between them moves the cuts
    smoothly instead of restarting a history. */
class GridDetector
{
public:
    /** The most bands a grid has: its lowest fundamental's harmonics up to 20 kHz, with room. */
    static constexpr int maxBands = 240;

    /** Sizes the analysis and the line histories for the rate. Allocates. */
    void prepare (double sampleRate, const simd::Kernels& kernels);

    void clear() noexcept;

    /** Band k sits on harmonic firstHarmonic + k of f0; moving them forgets the lines' history. */
    void placeBands (double f0, int firstHarmonic, int bandCount) noexcept;

    void setMode (GridDetection mode) noexcept { detection = mode; }

    /** Appends n mid samples, no more than samplesToNextAnalysis(); returns true when the
        last of them completed an analysis. */
    bool push (const float* mid, int n) noexcept;
    int samplesToNextAnalysis() const noexcept { return analysis.samplesToNextSpectrum(); }

    bool isSilent() const noexcept { return analysis.isSilent(); }

    std::optional<float> excessOverNeighbours (double frequency, double f0) noexcept
    {
        return analysis.excessOverNeighbours (frequency, f0);
    }

    /** Band k's share, 0..1, of the cut its excess over the threshold earns: all of it in
        level mode. */
    float cutShare (int band) const noexcept
    {
        return detection == GridDetection::locked ? coherence.cutShare (band) : 1.0f;
    }

    /** How many analyses the locked mode's line histories span on a fundamental. */
    static int historyFor (double f0) noexcept;

    int getFftSize() const noexcept { return analysis.getFftSize(); }
    int getHop() const noexcept { return analysis.getHop(); }
    double getHopSeconds() const noexcept { return analysis.getHopSeconds(); }

private:
    void followLines() noexcept;

    GridAnalysis analysis;
    GridLineCoherence coherence;
    GridDetection detection = GridDetection::level;
    std::array<int32_t, maxBands> bins {};
    int32_t bandCount = 0;
};
} // namespace velt
