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
    struct Shape
    {
        __m256d drive, bias, tanhBias, normaliser;
    };

    /** e^x of each lane as the pair form takes it: x = k ln 2 + r, the series in r, times 2^k. */
    [[gnu::always_inline]] inline __m256d exponential (__m256d x) noexcept
    {
        using namespace pairTanhDetail;
        const __m256d shifter = _mm256_set1_pd (roundingShifter);
        const __m256d shifted = _mm256_fmadd_pd (x, _mm256_set1_pd (log2e), shifter);
        const __m256d k = _mm256_sub_pd (shifted, shifter);
        const __m256d r = _mm256_fnmadd_pd (k, _mm256_set1_pd (ln2Low), _mm256_fnmadd_pd (k, _mm256_set1_pd (ln2High), x));

        __m256d series = _mm256_set1_pd (inverseFactorials[0]);
        for (size_t i = 1; i < sizeof inverseFactorials / sizeof inverseFactorials[0]; ++i)
            series = _mm256_fmadd_pd (series, r, _mm256_set1_pd (inverseFactorials[i]));

        const __m256i biased = _mm256_add_epi64 (_mm256_castpd_si256 (shifted), _mm256_set1_epi64x (1023));
        return _mm256_mul_pd (series, _mm256_castsi256_pd (_mm256_slli_epi64 (biased, 52)));
    }

    [[gnu::always_inline]] inline __m256d saturated (const Shape& s, __m256d x) noexcept
    {
        using namespace pairTanhDetail;
        const __m256d driven = _mm256_fmadd_pd (s.drive, x, s.bias);
        // The pair form's clamp, operand for operand, so that a NaN comes through alike.
        const __m256d raised = _mm256_max_pd (_mm256_set1_pd (-saturatedArgument), driven);
        const __m256d clamped = _mm256_min_pd (_mm256_set1_pd (saturatedArgument), raised);
        const __m256d e = exponential (_mm256_add_pd (clamped, clamped));
        const __m256d one = _mm256_set1_pd (1.0);
        const __m256d shaped = _mm256_div_pd (_mm256_sub_pd (e, one), _mm256_add_pd (e, one));
        return _mm256_cvtps_pd (_mm256_cvtpd_ps (_mm256_mul_pd (_mm256_sub_pd (shaped, s.tanhBias), s.normaliser)));
    }
}

void fourLanesAvx2 (const BiasedSaturator& saturator, Double2* samples, int n) noexcept
{
    const Shape s { _mm256_set1_pd (static_cast<double> (saturator.driveGain)), _mm256_set1_pd (saturator.bias),
                    _mm256_set1_pd (saturator.tanhBias), _mm256_set1_pd (saturator.normaliser) };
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
