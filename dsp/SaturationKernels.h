#pragma once

#include "dsp/BiasedSaturator.h"
#include "dsp/simd/Target.h"

namespace velt::saturation
{
/** Saturates n float samples held as double pairs in place, pair by pair. */
void pairs (const BiasedSaturator& saturator, Double2* samples, int n) noexcept;

#if VELT_SIMD_X86_LEVELS
/** The same, two pairs to an AVX register, for processors with AVX2 and FMA: a shorter series
    whose products fuse, within 1e-12 of the pair form before the rounding to float. */
void fourLanesAvx2 (const BiasedSaturator& saturator, Double2* samples, int n) noexcept;
#endif
} // namespace velt::saturation
