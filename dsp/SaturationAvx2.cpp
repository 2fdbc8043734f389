// Built with -mavx2 -mfma and reached only through the kernel table once the processor said it
// runs both. It reads the saturator as data and uses no inline function of the engine's headers,
// whose copies compiled here the linker might keep for the whole program.
#include "dsp/SaturationKernels.h"

#if VELT_SIMD_X86_LEVELS
    #include <immintrin.h>

namespace velt::saturation
{
namespace
{
    // Beyond this tanh (x / 2) is 1 to double precision, and 2^k stays far inside the exponent range.
    constexpr double saturatedTwice = 2.0 * pairTanhDetail::saturatedArgument;
    constexpr double ln2 = 0.69314718055994530942;
    /** The Taylor series of e^r from its 10th power down, for Horner's rule: for |r| <= ln 2 / 2
        its remainder lies below 4e-13 of e^r, far inside the float rounding of the samples once
        the tanh is taken, which halves it again. */
    constexpr double inverseFactorials[] = { 1.0 / 3628800.0, 1.0 / 362880.0, 1.0 / 40320.0, 1.0 / 5040.0,
                                             1.0 / 720.0,     1.0 / 120.0,    1.0 / 24.0,    1.0 / 6.0,
                                             0.5,             1.0,            1.0 };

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

    /** e^x of each lane: x = k ln 2 + r with |r| <= ln 2 / 2, the series in r, times 2^k. The
        fused product keeps k ln 2 exact, so one constant for ln 2 serves every k that occurs. */
    [[gnu::always_inline]] inline __m256d exponential (__m256d x) noexcept
    {
        using namespace pairTanhDetail;
        const __m256d shifter = _mm256_set1_pd (roundingShifter);
        const __m256d shifted = _mm256_fmadd_pd (x, _mm256_set1_pd (log2e), shifter);
        const __m256d k = _mm256_sub_pd (shifted, shifter);
        const __m256d r = _mm256_fnmadd_pd (k, _mm256_set1_pd (ln2), x);

        __m256d series = _mm256_set1_pd (inverseFactorials[0]);
        for (size_t i = 1; i < sizeof inverseFactorials / sizeof inverseFactorials[0]; ++i)
            series = _mm256_fmadd_pd (series, r, _mm256_set1_pd (inverseFactorials[i]));

        const __m256i biased = _mm256_add_epi64 (_mm256_castpd_si256 (shifted), _mm256_set1_epi64x (1023));
        return _mm256_mul_pd (series, _mm256_castsi256_pd (_mm256_slli_epi64 (biased, 52)));
    }

    [[gnu::always_inline]] inline __m256d saturated (const Shape& s, __m256d x) noexcept
    {
        const __m256d driven = _mm256_fmadd_pd (s.drive, x, s.bias);
        // The pair form's clamp, operand for operand, so that a NaN comes through alike.
        const __m256d raised = _mm256_max_pd (_mm256_set1_pd (-saturatedTwice), driven);
        const __m256d clamped = _mm256_min_pd (_mm256_set1_pd (saturatedTwice), raised);
        const __m256d e = exponential (clamped);
        const __m256d shaped = _mm256_div_pd (_mm256_fmsub_pd (s.rising, e, s.falling), _mm256_add_pd (e, _mm256_set1_pd (1.0)));
        return _mm256_cvtps_pd (_mm256_cvtpd_ps (shaped));
    }
}

void fourLanesAvx2 (const BiasedSaturator& saturator, Double2* samples, int n) noexcept
{
    const Shape s = shapeOf (saturator);
    double* lanes = reinterpret_cast<double*> (samples);
    int i = 0;
    for (; i + 2 <= n; i += 2)
        _mm256_storeu_pd (lanes + 2 * i, saturated (s, _mm256_loadu_pd (lanes + 2 * i)));
    if (i < n)
    {
        const __m256d last = _mm256_insertf128_pd (_mm256_setzero_pd(), _mm_loadu_pd (lanes + 2 * i), 0);
        _mm_storeu_pd (lanes + 2 * i, _mm256_castpd256_pd128 (saturated (s, last)));
    }
}
} // namespace velt::saturation
#endif
