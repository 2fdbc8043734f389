#pragma once

#include "dsp/simd/Target.h"

#if VELT_SIMD_X86_LEVELS
    #include <tmmintrin.h>

/** Whether this machine has SSSE3's byte shuffle, which moves 24-bit samples in and out of
    32-bit lanes in one instruction. Functions that use it are built for it alone and called
    only when this is true. */
inline bool runsByteShuffles()
{
    static const bool runs = __builtin_cpu_supports ("ssse3");
    return runs;
}
#endif
