#pragma once

#include "dsp/simd/Target.h"

namespace velt
{
/** The split of the half-length complex transform Z of a real sequence's values in pairs into
    the bins first..last of the sequence's own transform X, 0 <= first <= last < half, with the
    tables of e^(-j 2 pi k / (2 half)); with `power`, also |X[k]|^2 of each. */
struct RealSplit
{
    const float* zRe;
    const float* zIm;
    const float* cosines;
    const float* sines;
    int half, first, last;
    float* xRe;
    float* xIm;
    float* power;
};

namespace realSplit
{
    /** Four bins to a Float4, the first and the last few one by one. */
    void fourLanes (const RealSplit& split) noexcept;

#if VELT_SIMD_X86_LEVELS
    /** Eight bins to an AVX register, for processors with AVX: the same operations on each
        bin, so the same results. */
    void eightLanesAvx (const RealSplit& split) noexcept;
#endif
} // namespace realSplit
} // namespace velt
