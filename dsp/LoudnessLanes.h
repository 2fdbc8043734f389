#pragma once

#include "dsp/simd/Target.h"

namespace velt::loudnessLanes
{
/** Two stereo meters' K-weighting over a stretch in which neither closes a sub-block, as a
    kernel sees it: four channels, the first meter's left and right and then the second's,
    through the same two sections, each with its own states and its own sum of squares. Plain
    numbers only, so that a kernel built for a wider processor level needs no inline code of the
    engine's headers. */
struct FourChannels
{
    const float* input[4];
    /** b0, b1, b2, a1 and a2 of the shelf, then of the high pass. */
    double sections[2][5];
    /** Each section's s1 and then s2, channel by channel. */
    double states[2][2][4];
    /** The sums of squares so far, channel by channel; a meter's sum is its two channels'. */
    double energy[4];
};

/** Runs n samples through the sections as a stereo section runs them, and adds each meter's
    squares, left then right, to the sum of its left channel, as a meter alone adds them up. */
void fourChannels (FourChannels& run, int n) noexcept;

#if VELT_SIMD_X86_LEVELS
/** The same for processors with AVX2 and FMA: the four channels side by side in one register,
    the products fused and each channel summing on its own, which moves the sums by roundings. */
void fourChannelsAvx2 (FourChannels& run, int n) noexcept;
#endif
} // namespace velt::loudnessLanes
