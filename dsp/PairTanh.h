#pragma once

#include "dsp/FastPaths.h"
#include "dsp/simd/Double2.h"

#include <cmath>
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
    /** The Taylor series of e^r from its 13th power down, for Horner's rule. */
    constexpr double inverseFactorials[] = { 1.0 / 6227020800.0, 1.0 / 479001600.0, 1.0 / 39916800.0,
                                             1.0 / 3628800.0,    1.0 / 362880.0,    1.0 / 40320.0,
                                             1.0 / 5040.0,       1.0 / 720.0,       1.0 / 120.0,
                                             1.0 / 24.0,         1.0 / 6.0,         0.5,
                                             1.0,                1.0 };

    /** std::clamp (x, -saturatedArgument, saturatedArgument) of each lane, a NaN included. */
    inline Double2 clampedArguments (Double2 x) noexcept
    {
        const Double2 raised = Double2::larger (Double2 (-saturatedArgument), x);
        return Double2::smaller (Double2 (saturatedArgument), raised);
    }

    /** e^x for |x| <= 40: x = k ln 2 + r with |r| <= ln 2 / 2, and e^r from its Taylor series
        to the 13th power, whose remainder lies below half an ulp. */
    inline Double2 exp (Double2 x) noexcept
    {
        const Double2 shifted = x * Double2 (log2e) + Double2 (roundingShifter);
        const Double2 k = shifted - Double2 (roundingShifter);
        const Double2 r = (x - k * Double2 (ln2High)) - k * Double2 (ln2Low);

        Double2 series (inverseFactorials[0]);
        for (size_t i = 1; i < std::size (inverseFactorials); ++i)
            series = series * r + Double2 (inverseFactorials[i]);

        return series * shifted.powerOfTwoOfShifted();
    }
}

/** tanh of both lanes, within a few double ulps of the library's, at a fraction of its cost:
    far inside the float rounding of the samples it shapes. */
inline Double2 pairTanh (Double2 x) noexcept
{
#if ! VELTRANE_FAST_PATHS
    return Double2 (std::tanh (x.left()), std::tanh (x.right()));
#else
    using namespace pairTanhDetail;
    const Double2 twice = Double2 (2.0) * clampedArguments (x);
    const Double2 e = pairTanhDetail::exp (twice);
    return (e - Double2 (1.0)) / (e + Double2 (1.0));
#endif
}
} // namespace velt
