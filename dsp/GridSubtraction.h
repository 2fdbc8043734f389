#pragma once

#include "dsp/CombLineEstimates.h"
#include "dsp/CombVoice.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velt
{
/** Takes the grid's comb out from under the music: a component that repeats exactly with the
    grid's period is learnt line by line from the past and subtracted, which leaves whatever
    else shares a line's bin in place. Hops keep step with the grid's analysis, so that the cuts
    after it always weigh the same estimates. Switching on, off or to other harmonics glides,
    and what was being taken out fades over a hop while the new comb is learnt afresh. */
class GridSubtraction
{
public:
    static constexpr int maxBands = CombVoice::maxLines;
    /** The longest run process() takes at once. */
    static constexpr int maxRun = 128;

    /** Sizes everything for the rate and hops of hopLength samples. Allocates. */
    void prepare (double sampleRate, int hopLength, const simd::Kernels& kernels);

    /** Forgets everything, faded comb included, and puts the comb on `bands` harmonics of f0
        from firstHarmonic on; the next hop starts here. */
    void clear (double f0, int firstHarmonic, int bands) noexcept;

    /** The comb on `bands` harmonics of f0 from firstHarmonic on; the next hop starts here, as
        the grid's analysis starts again. What was being taken out fades. */
    void restart (double f0, int firstHarmonic, int bands) noexcept;

    /** Starts learning the comb, or fades what is taken out; within the hop under way. */
    void setOn (bool on) noexcept;

    /** Whether process() has anything to do: on, or still fading. */
    bool isRunning() const noexcept;

    /** Takes the comb out of n <= maxRun samples in place. */
    void process (float* left, float* right, int n) noexcept;

    /** How far a band's cut may go, 0..1: only as far as its line is known to be the comb's,
        and all the way while nothing is subtracted. */
    const float* getCutGuards() const noexcept { return on && ! cutGuards.empty() ? cutGuards.data() : nullptr; }

    /** How far the subtraction lowers the band's line, in dB. */
    float getBandLoweringDb (int band) const noexcept
    {
        return band < static_cast<int> (lowering.size()) ? lowering[static_cast<size_t> (band)] : 0.0f;
    }

    /** Mean power per sample and channel of what was taken out since the last call. */
    float takeMeanPower() noexcept;

private:
    CombVoice& current() noexcept { return voices[static_cast<size_t> (currentVoice)]; }
    CombVoice& fading() noexcept { return voices[static_cast<size_t> (1 - currentVoice)]; }
    void placeOn (double f0, int firstHarmonic, int bands) noexcept;
    void handOverToFade() noexcept;
    void startLearning() noexcept;
    void finishHop() noexcept;
    void publishBands() noexcept;

    std::array<CombVoice, 2> voices;
    int32_t currentVoice = 0;
    CombLineEstimates estimates;
    bool on = false;
    // The first hop after the comb was placed began before it and is not whole.
    bool hopWhole = false;
    int32_t hop = 1024, hopPos = 0;
    double f0 = 344.53125;
    int32_t firstHarmonic = 1, bandCount = 0;
    // One hop's values of every line, then what to take out of each; each band's cut guard and
    // lowering.
    std::vector<float> hopRe, hopIm, cutGuards, lowering;
    double takenEnergy = 0.0;
    int64_t takenSamples = 0;
};
} // namespace velt
