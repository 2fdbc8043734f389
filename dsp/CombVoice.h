#pragma once

#include <algorithm>

#include "dsp/Radix2Fft.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velt
{
/** The lines of one comb on both channels of a stereo signal, harmonics firstHarmonic up of a
    fundamental: every hop it sums each line's complex value out of the input, and it
    synthesises the lines it is told to take out, gliding from one hop's values to the next
    across the hop, so that what it takes out never steps.

    The input is folded onto a table of one period, and one transform of the fold gives every
    line at once, as one inverse transform gives the period to take out. A period that is a
    whole power-of-two number of samples is its own table, sample for sample. Any other (a comb
    made at another rate and resampled) has a table several times finer than its samples, and
    each sample is spread onto the table's four points around it and read back from them by
    cubic interpolation, which keeps even the highest line of the comb within a fraction of a
    percent of its exact value. */
class CombVoice
{
public:
    static constexpr int maxLines = 240;

    /** Sizes the tables of every fundamental for the rate, and their transforms, with hops of
        `hopLength` samples. Allocates. */
    void prepare (double sampleRate, int hopLength, const simd::Kernels& kernels);

    /** Puts the comb on `count` harmonics of f0 from firstHarmonic on, with nothing summed and
        nothing to take out; every line's phase is zero here. Before the first prepare it
        places no line. */
    void place (double f0, int firstHarmonic, int count) noexcept;

    int lineCount() const noexcept { return count; }

    /** Sums n input samples into the lines and writes what is to be taken out of each into
        takeLeft, takeRight. */
    void run (const float* left, const float* right, float* takeLeft, float* takeRight, int n) noexcept;

    /** Synthesises only, for a comb that no longer sums. */
    void synthesise (float* takeLeft, float* takeRight, int n) noexcept;

    /** Closes a hop of hopLength samples: each line's value over it, the left channel's lines
        first, then the right's, scaled to the amplitude of a steady line. */
    void finishHop (float* real, float* imaginary) noexcept;

    /** What to take out by the end of the next hop, in finishHop's layout. */
    void glideTo (const float* real, const float* imaginary) noexcept;

    /** From here, what is taken out glides to nothing over one hop. */
    void fadeOut() noexcept;

    /** Nothing is taken out, nor will be until the next glideTo. */
    bool isSilent() const noexcept { return silent; }

private:
    void runFold (const float* left, const float* right, float* takeLeft, float* takeRight, int n) noexcept;
    void synthesiseFold (float* takeLeft, float* takeRight, int n) noexcept;
    template <bool summing>
    void interpolate (const float* left, const float* right, float* takeLeft, float* takeRight, int n) noexcept;
    void transformFold (float* real, float* imaginary) noexcept;
    void periodFromLines (const float* real, const float* imaginary, float* left, float* right) noexcept;
    const Radix2Fft* foldTransformFor (int length) const noexcept;

    /** How far the glide is at the run's sample, counted from the glide's start. */
    float glideAt (int sample) const noexcept
    {
        return static_cast<float> (std::min (rampPos + sample + 1, hop)) / static_cast<float> (hop);
    }
    /** How far the glide has come so far. */
    float glideReached() const noexcept;
    void glideRamp (int n) noexcept;

    double sampleRate = 48000.0;
    double f0 = 375.0;
    int32_t firstHarmonic = 1, count = 0;
    int32_t hop = 1024;
    // Samples since the comb was placed, where every line's phase is zero.
    int64_t position = 0;
    // How many samples of the hop the glide has come.
    int32_t rampPos = 0;
    bool silent = true;
    bool fadingOut = false;

    // One period at tableSize points; a period that is not its own table moves pointsPerSample
    // points on with each sample, from `point` at the next one. The point is worked out anew from
    // the position at every hop, so that its rounding never builds up, and at no other sample,
    // so that the output never depends on how the hop was split into runs.
    int32_t tableSize = 0;
    bool tableIsPeriod = false;
    double pointsPerSample = 0.0;
    double point = 0.0;
    // The fold, and what is taken out at the glide's start and how far it moves by its end,
    // per channel and point of the table.
    std::vector<float> fold, periodFrom, periodStep, workRe, workIm, nextLeft, nextRight;
    std::array<Radix2Fft, 3> foldTransforms;
};
} // namespace velt
