#pragma once

#include "dsp/simd/Float4.h"

#include <algorithm>
#include <utility>

namespace velt
{
namespace sortThirtyTwoDetail
{
    inline void exchange (Float4& low, Float4& high) noexcept
    {
        const Float4 smaller = Float4::smaller (low, high);
        high = Float4::larger (low, high);
        low = smaller;
    }

    /** Four lanes that rise then fall (or the reverse), sorted: lanes two apart, then one apart. */
    inline Float4 sortedBitonicLanes (Float4 x) noexcept
    {
        const Float4 upper = Float4::highPairs (x, x);
        x = Float4::lowPairs (Float4::smaller (x, upper), Float4::larger (x, upper));
        const Float4 even = Float4::evens (x, x), odd = Float4::odds (x, x);
        return Float4::interleaveLow (Float4::smaller (even, odd), Float4::larger (even, odd));
    }

    /** Four registers, each sorted in its lanes: sorted down the lanes, then turned over. */
    inline void sortFours (Float4* r) noexcept
    {
        exchange (r[0], r[1]);
        exchange (r[2], r[3]);
        exchange (r[0], r[2]);
        exchange (r[1], r[3]);
        exchange (r[1], r[2]);
        const Float4 lowAB = Float4::interleaveLow (r[0], r[1]), highAB = Float4::interleaveHigh (r[0], r[1]);
        const Float4 lowCD = Float4::interleaveLow (r[2], r[3]), highCD = Float4::interleaveHigh (r[2], r[3]);
        r[0] = Float4::lowPairs (lowAB, lowCD);
        r[1] = Float4::highPairs (lowAB, lowCD);
        r[2] = Float4::lowPairs (highAB, highCD);
        r[3] = Float4::highPairs (highAB, highCD);
    }

    /** Two sorted runs of `half` registers into one: the second turned around makes the whole
        rise then fall, which halving compare-exchanges sort. */
    inline void mergeRuns (Float4* r, int half) noexcept
    {
        for (int i = 0; i < half / 2; ++i)
            std::swap (r[half + i], r[2 * half - 1 - i]);
        for (int i = half; i < 2 * half; ++i)
            r[i] = r[i].reversed();
        for (int distance = half; distance >= 1; distance /= 2)
            for (int i = 0; i < 2 * half; ++i)
                if ((i & distance) == 0)
                    exchange (r[i], r[i + distance]);
        for (int i = 0; i < 2 * half; ++i)
            r[i] = sortedBitonicLanes (r[i]);
    }

    /** Eight registers into two sorted runs of four. */
    inline void sortSixteens (Float4* r) noexcept
    {
        sortFours (r);
        sortFours (r + 4);
        for (int start = 0; start < 8; start += 2)
            mergeRuns (r + start, 1);
        mergeRuns (r, 2);
        mergeRuns (r + 4, 2);
    }

    struct Registers
    {
        Float4 r[8];
    };

    inline Registers loadThirtyTwo (const float* values) noexcept
    {
        return { { Float4::load (values), Float4::load (values + 4), Float4::load (values + 8), Float4::load (values + 12),
                   Float4::load (values + 16), Float4::load (values + 20), Float4::load (values + 24),
                   Float4::load (values + 28) } };
    }
}

/** Sorts 32 values in place, rising, by a bitonic network in eight registers: no branch on the
    values and no memory traffic between its steps. Values that compare unordered (NaN) leave
    the order undefined. */
inline void sortThirtyTwo (float* values) noexcept
{
    using namespace sortThirtyTwoDetail;
    Registers registers = loadThirtyTwo (values);
    Float4* r = registers.r;
    sortSixteens (r);
    mergeRuns (r, 4);
    for (int i = 0; i < 8; ++i)
        r[i].store (values + 4 * i);
}

/** Whether every one of 32 values compares ordered (none is NaN), as the networks need. */
inline bool allOrderedThirtyTwo (const float* values) noexcept
{
    using namespace sortThirtyTwoDetail;
    const Registers registers = loadThirtyTwo (values);
    const Float4* r = registers.r;
    Mask4 ordered = r[0] <= r[0];
    for (int i = 1; i < 8; ++i)
        ordered = ordered & (r[i] <= r[i]);
    return ordered.bits() == 15;
}

/** The 16th and 17th smallest of 32 values, by sortThirtyTwo's network as far as the first
    step of its last merge: that step leaves the smallest sixteen in the first four registers,
    so the pair is the largest of them and the smallest of the others. Unordered values (NaN)
    leave the pair undefined. */
inline std::pair<float, float> middlePairOfThirtyTwo (const float* values) noexcept
{
    using namespace sortThirtyTwoDetail;
    Registers registers = loadThirtyTwo (values);
    Float4* r = registers.r;
    sortSixteens (r);
    // The second run turned around, as mergeRuns turns it.
    for (int i = 4; i < 8; ++i)
        r[i] = r[i].reversed();
    for (int i = 0; i < 4; ++i)
        exchange (r[i], r[7 - i]);
    const Float4 lower = Float4::larger (Float4::larger (r[0], r[1]), Float4::larger (r[2], r[3]));
    const Float4 upper = Float4::smaller (Float4::smaller (r[4], r[5]), Float4::smaller (r[6], r[7]));
    const Float4 lowerPairs = Float4::larger (lower, Float4::highPairs (lower, lower));
    const Float4 upperPairs = Float4::smaller (upper, Float4::highPairs (upper, upper));
    return { std::max (lowerPairs.lane (0), lowerPairs.lane (1)), std::min (upperPairs.lane (0), upperPairs.lane (1)) };
}
} // namespace velt
