/*
 * Runs one radix-2 pass in place over separate real and imaginary arrays, eight butterflies at a
 * time, leaving passes too short to fill a register to fourLanes.
 */
#include "dsp/FftPasses.h"

#if VELT_SIMD_X86_LEVELS
    #include <immintrin.h>

namespace velt::fftPasses
{
namespace
{
    __attribute__ ((target ("avx"))) void eightLaneRows (float* re, float* im, int size, int half,
                                                        const float* cosines, const float* sines) noexcept
    {
        for (int start = 0; start < size; start += 2 * half)
        {
            float* reA = re + start;
            float* imA = im + start;
            float* reB = reA + half;
            float* imB = imA + half;
            // half must be a multiple of 8, since nothing here handles a remainder.
            for (int k = 0; k < half; k += 8)
            {
                const __m256 c = _mm256_loadu_ps (cosines + k), w = _mm256_loadu_ps (sines + k);
                const __m256 rA = _mm256_loadu_ps (reA + k), iA = _mm256_loadu_ps (imA + k);
                const __m256 rB = _mm256_loadu_ps (reB + k), iB = _mm256_loadu_ps (imB + k);
                // This is W B with W = c - j w. Multiply and add stay separate because a fused
                // step would round differently from the four-lane form.
                const __m256 tRe = _mm256_add_ps (_mm256_mul_ps (rB, c), _mm256_mul_ps (iB, w));
                const __m256 tIm = _mm256_sub_ps (_mm256_mul_ps (iB, c), _mm256_mul_ps (rB, w));
                _mm256_storeu_ps (reB + k, _mm256_sub_ps (rA, tRe));
                _mm256_storeu_ps (imB + k, _mm256_sub_ps (iA, tIm));
                _mm256_storeu_ps (reA + k, _mm256_add_ps (rA, tRe));
                _mm256_storeu_ps (imA + k, _mm256_add_ps (iA, tIm));
            }
        }
    }
}

void eightLanesAvx (float* re, float* im, int size, int half, const float* cosines, const float* sines) noexcept
{
    // At half 4 an eight-wide load from A would already reach into B.
    if (half < 8)
        fourLanes (re, im, size, half, cosines, sines);
    else
        eightLaneRows (re, im, size, half, cosines, sines);
}
} // namespace velt::fftPasses
#endif
