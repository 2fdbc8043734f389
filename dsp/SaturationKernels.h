#pragma once

#include "dsp/BiasedSaturator.h"
#include "dsp/simd/Target.h"

namespace velt::saturation
{
/** Saturates n float samples held as double pairs in place, pair by pair. */
void pairs (const BiasedSaturator& saturator, Double2* samples, int n) noexcept;

#if VELT_SIMD_X86_LEVELS
/** The same, two pairs to an AVX register, for processors with AVX2 and FMA: the series and the
    argument reduction fuse their products, which moves a sample by a float rounding at most. */
void fourLanesAvx2 (const BiasedSaturator& saturator, Double2* samples, int n) noexcept;
#endif
} // namespace velt::saturation
