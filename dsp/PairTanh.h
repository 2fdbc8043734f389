#pragma once

#include "dsp/Double2.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace velt
{
namespace pairTanhDetail
{
    // Beyond this tanh is 1 to double precision, and 2^k stays far inside the exponent range.
    constexpr double saturatedArgument = 20.0;
    constexpr double log2e = 1.4426950408889634074;
    // ln 2 split so that k * ln2High is exact for the k that occur.
    constexpr double ln2High = 6.93147180369123816490e-01;
    constexpr double ln2Low = 1.90821492927058770002e-10;
    // Adding and removing 1.5 * 2^52 rounds to the nearest integer.
    constexpr double roundingShifter = 6755399441055744.0;

    inline double clampedArgument (double x) noexcept
    {
        return std::clamp (x, -saturatedArgument, saturatedArgument);
    }

    /** clampedArgument of each lane. */
    inline Double2 clampedArguments (Double2 x) noexcept
    {
#if VELT_DOUBLE2_SSE2
        // max (lo, x) and min (hi, x) return x when it is a NaN, as std::clamp does.
        const __m128d raised = _mm_max_pd (_mm_set1_pd (-saturatedArgument), x.v);
        return Double2 (_mm_min_pd (_mm_set1_pd (saturatedArgument), raised));
#else
        return { clampedArgument (x.left()), clampedArgument (x.right()) };
#endif
    }

    inline double powerOfTwo (double integral) noexcept
    {
        const auto bits = static_cast<uint64_t> (static_cast<int64_t> (integral) + 1023) << 52;
        double value;
        std::memcpy (&value, &bits, sizeof value);
        return value;
    }

    /** 2^k of each lane, from shifted = k + roundingShifter, which holds the integer k in its low
        mantissa bits: adding the exponent bias there and moving those bits up into the exponent
        field builds 2^k directly. */
    inline Double2 powersOfTwo (Double2 shifted, Double2 k) noexcept
    {
#if VELT_DOUBLE2_SSE2
        (void) k;
        const __m128i biased = _mm_add_epi64 (_mm_castpd_si128 (shifted.v), _mm_set1_epi64x (1023));
        return Double2 (_mm_castsi128_pd (_mm_slli_epi64 (biased, 52)));
#else
        (void) shifted;
        return { powerOfTwo (k.left()), powerOfTwo (k.right()) };
#endif
    }

    /** e^x for |x| <= 40: x = k ln 2 + r with |r| <= ln 2 / 2, and e^r from its Taylor series
        to the 13th power, whose remainder lies below half an ulp. */
    inline Double2 exp (Double2 x) noexcept
    {
        const Double2 shifted = x * Double2 (log2e) + Double2 (roundingShifter);
        const Double2 k = shifted - Double2 (roundingShifter);
        const Double2 r = (x - k * Double2 (ln2High)) - k * Double2 (ln2Low);

        constexpr double inverseFactorials[] = { 1.0 / 6227020800.0, 1.0 / 479001600.0, 1.0 / 39916800.0,
                                                 1.0 / 3628800.0,    1.0 / 362880.0,    1.0 / 40320.0,
                                                 1.0 / 5040.0,       1.0 / 720.0,       1.0 / 120.0,
                                                 1.0 / 24.0,         1.0 / 6.0,         0.5,
                                                 1.0,                1.0 };
        Double2 series (inverseFactorials[0]);
        for (size_t i = 1; i < std::size (inverseFactorials); ++i)
            series = series * r + Double2 (inverseFactorials[i]);

        return series * powersOfTwo (shifted, k);
    }
}

/** tanh of both lanes, within a few double ulps of the library's, at a fraction of its cost:
    far inside the float rounding of the samples it shapes. */
inline Double2 pairTanh (Double2 x) noexcept
{
    using namespace pairTanhDetail;
    const Double2 twice = Double2 (2.0) * clampedArguments (x);
    const Double2 e = pairTanhDetail::exp (twice);
    return (e - Double2 (1.0)) / (e + Double2 (1.0));
}
} // namespace velt
