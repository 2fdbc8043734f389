#pragma once

#include "dsp/simd/Target.h"

namespace velt::fftPasses
{
/** A + W B into A and A - W B into B for every butterfly of the pass, W = cos - j sin: four
    butterflies to a Float4, the rest one by one. */
void fourLanes (float* re, float* im, int size, int half, const float* cosines, const float* sines) noexcept;

#if VELT_SIMD_X86_LEVELS
/** The same, eight butterflies to an AVX register from half-length 8 on, for processors with
    AVX: the same operations on each value, so the same results. */
void eightLanesAvx (float* re, float* im, int size, int half, const float* cosines, const float* sines) noexcept;
#endif
} // namespace velt::fftPasses
