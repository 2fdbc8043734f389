#pragma once

#include "dsp/simd/Target.h"

namespace velt::fftPasses
{
/** Every pass of `count` transforms of `size` complex values, one run after the other, whose
    values stand in bit-reversed order, in place; the pass of half-length h reads its twiddles
    cos and sin (2 pi k / (2 h)), k below h, from offset h - 1 of the tables. Radix-2 passes,
    four butterflies to a Float4. */
void fourLanes (float* re, float* im, int count, int size, const float* cosTable, const float* sinTable) noexcept;

#if VELT_SIMD_X86_LEVELS
/** The same passes for processors with AVX, two of them to one sweep over the values and eight
    butterflies to a register: the same operations on each value, so the same results, but for
    the first two passes, whose twiddles 1 and -j come out exact instead of through the tables. */
void eightLanesAvx (float* re, float* im, int count, int size, const float* cosTable, const float* sinTable) noexcept;
#endif
} // namespace velt::fftPasses
