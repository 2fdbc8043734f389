#pragma once

#include "dsp/simd/Target.h"

namespace velt
{
/** One group of eight columns for ColumnwiseFft: row r's values and window start at
    rowValues[r] and rowWindow[r]; the group's twiddles of row r at r * columnCount of the
    tables; its two halves' transforms go to row r of rowRe and rowIm at storedFirst and
    storedSecond. */
struct ColumnGroup
{
    const float* const* rowValues;
    const float* const* rowWindow;
    const float* twiddleCos;
    const float* twiddleSin;
    float* rowRe;
    float* rowIm;
    int columnCount, group, storedFirst, storedSecond;
};

namespace columnGroups
{
    /** Windows and transforms the group, each half of it to a Float4. */
    void fourLanes (const ColumnGroup& group) noexcept;

#if VELT_SIMD_X86_LEVELS
    /** The same for processors with AVX, the whole group to a register: the same operations
        on each value, so the same results. */
    void eightLanesAvx (const ColumnGroup& group) noexcept;
#endif
} // namespace columnGroups
} // namespace velt
