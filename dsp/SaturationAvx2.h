#pragma once

// The AVX2 form of the biased saturation, for files built with -mavx2 -mfma alone: everything
// here has internal linkage, so that no copy of it compiled for AVX2 can stand in for another.
#include "dsp/BiasedSaturator.h"

#include <immintrin.h>

#include <cstddef>

namespace velt::saturation::avx2
{
namespace
{
    // Beyond this tanh (x / 2) is 1 to double precision, and 2^k stays far inside the exponent range.
    constexpr double saturatedTwice = 2.0 * pairTanhDetail::saturatedArgument;
    constexpr double ln2 = 0.69314718055994530942;
    /** The Taylor series of e^r to its 10th power, for |r| <= ln 2 / 2 within 4e-13 of e^r: far
        inside the float rounding of the samples once the tanh is taken, which halves it again.
        Its even and odd powers apart, each from the highest down for Horner's rule in r^2. */
    constexpr double evenInverseFactorials[] = { 1.0 / 3628800.0, 1.0 / 40320.0, 1.0 / 720.0, 1.0 / 24.0, 0.5, 1.0 };
    constexpr double oddInverseFactorials[] = { 1.0 / 362880.0, 1.0 / 5040.0, 1.0 / 120.0, 1.0 / 6.0, 1.0 };

    /** The saturator's constants with the doubling of the tanh's argument taken into the drive
        and the bias, and the bias's offset and the normaliser taken into the quotient:
        ((e - 1) / (e + 1) - tanhBias) normaliser = (rising e - falling) / (e + 1). */
    struct Shape
    {
        __m256d drive, bias, rising, falling;
    };

    Shape shapeOf (const BiasedSaturator& saturator) noexcept
    {
        const double drive = static_cast<double> (saturator.driveGain);
        return { _mm256_set1_pd (2.0 * drive), _mm256_set1_pd (2.0 * saturator.bias),
                 _mm256_set1_pd (saturator.normaliser * (1.0 - saturator.tanhBias)),
                 _mm256_set1_pd (saturator.normaliser * (1.0 + saturator.tanhBias)) };
    }

    /** e^x = 2^k e^r of each lane, with x = k ln 2 + r and |r| <= ln 2 / 2, as the series in r
        and 2^-k. The fused product keeps k ln 2 exact, so one constant for ln 2 serves every k
        that occurs. */
    struct Exponential
    {
        __m256d series, inversePower;
    };

    template <size_t count>
    [[gnu::always_inline]] inline __m256d horner (const double (&coefficients)[count], __m256d x) noexcept
    {
        __m256d sum = _mm256_set1_pd (coefficients[0]);
    #pragma GCC unroll 8
        for (size_t i = 1; i < count; ++i)
            sum = _mm256_fmadd_pd (sum, x, _mm256_set1_pd (coefficients[i]));
        return sum;
    }

    [[gnu::always_inline]] inline Exponential exponential (__m256d x) noexcept
    {
        using namespace pairTanhDetail;
        const __m256d shifter = _mm256_set1_pd (roundingShifter);
        const __m256d shifted = _mm256_fmadd_pd (x, _mm256_set1_pd (log2e), shifter);
        const __m256d k = _mm256_sub_pd (shifted, shifter);
        const __m256d r = _mm256_fnmadd_pd (k, _mm256_set1_pd (ln2), x);

        // Two rules in r^2 side by side wait on half as many products one after the other as
        // one rule in r: the saturation's chains are what keep the scheduler full.
        const __m256d square = _mm256_mul_pd (r, r);
        const __m256d even = horner (evenInverseFactorials, square);
        const __m256d odd = horner (oddInverseFactorials, square);

        // k sits in the low mantissa bits of the shifted value, so 1023 - those bits moved up into
        // the exponent field build 2^-k.
        const __m256i biased = _mm256_sub_epi64 (_mm256_set1_epi64x (1023), _mm256_castpd_si256 (shifted));
        return { _mm256_fmadd_pd (odd, r, even), _mm256_castsi256_pd (_mm256_slli_epi64 (biased, 52)) };
    }

    [[gnu::always_inline]] inline __m256d saturated (const Shape& s, __m256d x) noexcept
    {
        const __m256d driven = _mm256_fmadd_pd (s.drive, x, s.bias);
        // The pair form's clamp, operand for operand, so that a NaN comes through alike.
        const __m256d raised = _mm256_max_pd (_mm256_set1_pd (-saturatedTwice), driven);
        const __m256d clamped = _mm256_min_pd (_mm256_set1_pd (saturatedTwice), raised);
        // (rising e - falling) / (e + 1) with both sides scaled by 2^-k, which is exact: the
        // product by 2^k leaves the chain, and so does the offset's.
        const Exponential e = exponential (clamped);
        const __m256d numerator = _mm256_fmsub_pd (s.rising, e.series, _mm256_mul_pd (s.falling, e.inversePower));
        const __m256d shaped = _mm256_div_pd (numerator, _mm256_add_pd (e.series, e.inversePower));
        return _mm256_cvtps_pd (_mm256_cvtpd_ps (shaped));
    }
}
} // namespace velt::saturation::avx2
