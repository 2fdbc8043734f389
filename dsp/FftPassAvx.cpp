// Built with -mavx (and no -mfma, so that no multiply and add fuse into other roundings) and
// reached only through the kernel table once the processor said it runs AVX. Nothing inline
// from a shared header is used here: the linker may keep this file's AVX copy of it for the
// whole program, processors without AVX included.
#include "dsp/FftPasses.h"

#if VELT_SIMD_X86_LEVELS
    #include <immintrin.h>

namespace velt::fftPasses
{
namespace
{
    /** Eight complex values in a pair of AVX registers. */
    struct Complex8
    {
        __m256 re, im;
    };

    Complex8 load (const float* re, const float* im, int at) noexcept { return { _mm256_loadu_ps (re + at), _mm256_loadu_ps (im + at) }; }

    void store (float* re, float* im, int at, Complex8 x) noexcept
    {
        _mm256_storeu_ps (re + at, x.re);
        _mm256_storeu_ps (im + at, x.im);
    }

    /** A + W B into A and A - W B into B, with W = c - j s. */
    void butterfly (Complex8& a, Complex8& b, Complex8 w) noexcept
    {
        const __m256 tRe = _mm256_add_ps (_mm256_mul_ps (b.re, w.re), _mm256_mul_ps (b.im, w.im));
        const __m256 tIm = _mm256_sub_ps (_mm256_mul_ps (b.im, w.re), _mm256_mul_ps (b.re, w.im));
        b = { _mm256_sub_ps (a.re, tRe), _mm256_sub_ps (a.im, tIm) };
        a = { _mm256_add_ps (a.re, tRe), _mm256_add_ps (a.im, tIm) };
    }

    /** The passes of half-length h and 2 h in one sweep: each four values h apart meet in two
        butterflies of the first pass, then cross in two of the second. */
    void twoPasses (float* re, float* im, int total, int h, const float* cosTable, const float* sinTable) noexcept
    {
        const float* c1 = cosTable + (h - 1);
        const float* s1 = sinTable + (h - 1);
        const float* c2 = cosTable + (2 * h - 1);
        const float* s2 = sinTable + (2 * h - 1);
        for (int start = 0; start < total; start += 4 * h)
            for (int k = start; k < start + h; k += 8)
            {
                const int j = k - start;
                Complex8 a = load (re, im, k), b = load (re, im, k + h), c = load (re, im, k + 2 * h), d = load (re, im, k + 3 * h);
                const Complex8 first = { _mm256_loadu_ps (c1 + j), _mm256_loadu_ps (s1 + j) };
                butterfly (a, b, first);
                butterfly (c, d, first);
                butterfly (a, c, { _mm256_loadu_ps (c2 + j), _mm256_loadu_ps (s2 + j) });
                butterfly (b, d, { _mm256_loadu_ps (c2 + j + h), _mm256_loadu_ps (s2 + j + h) });
                store (re, im, k, a);
                store (re, im, k + h, b);
                store (re, im, k + 2 * h, c);
                store (re, im, k + 3 * h, d);
            }
    }

    void onePass (float* re, float* im, int total, int h, const float* cosTable, const float* sinTable) noexcept
    {
        const float* c1 = cosTable + (h - 1);
        const float* s1 = sinTable + (h - 1);
        for (int start = 0; start < total; start += 2 * h)
            for (int k = start; k < start + h; k += 8)
            {
                Complex8 a = load (re, im, k), b = load (re, im, k + h);
                butterfly (a, b, { _mm256_loadu_ps (c1 + k - start), _mm256_loadu_ps (s1 + k - start) });
                store (re, im, k, a);
                store (re, im, k + h, b);
            }
    }

    /** The passes of half-length 4 and 8 on 32 values at a time: two runs of sixteen, whose
        quarters are gathered into registers of a quarter from each run and put back after. */
    void passesOfFourAndEight (float* re, float* im, int total, const float* cosTable, const float* sinTable) noexcept
    {
        const auto twice = [] (const float* p) noexcept { return _mm256_broadcast_ps (reinterpret_cast<const __m128*> (p)); };
        const Complex8 first = { twice (cosTable + 3), twice (sinTable + 3) };
        const Complex8 secondLow = { twice (cosTable + 7), twice (sinTable + 7) };
        const Complex8 secondHigh = { twice (cosTable + 11), twice (sinTable + 11) };
        const auto lowHalves = [] (Complex8 x, Complex8 y) noexcept {
            return Complex8 { _mm256_permute2f128_ps (x.re, y.re, 0x20), _mm256_permute2f128_ps (x.im, y.im, 0x20) };
        };
        const auto highHalves = [] (Complex8 x, Complex8 y) noexcept {
            return Complex8 { _mm256_permute2f128_ps (x.re, y.re, 0x31), _mm256_permute2f128_ps (x.im, y.im, 0x31) };
        };
        for (int k = 0; k < total; k += 32)
        {
            const Complex8 x0 = load (re, im, k), x1 = load (re, im, k + 8);
            const Complex8 x2 = load (re, im, k + 16), x3 = load (re, im, k + 24);
            Complex8 a = lowHalves (x0, x2), b = highHalves (x0, x2), c = lowHalves (x1, x3), d = highHalves (x1, x3);
            butterfly (a, b, first);
            butterfly (c, d, first);
            butterfly (a, c, secondLow);
            butterfly (b, d, secondHigh);
            store (re, im, k, lowHalves (a, b));
            store (re, im, k + 16, highHalves (a, b));
            store (re, im, k + 8, lowHalves (c, d));
            store (re, im, k + 24, highHalves (c, d));
        }
    }

    /** The passes of half-length 1 and 2 on each four values in a row, whose twiddles are 1 and
        -j: lane by lane, sums where a sign of +1 and differences where one of -1 multiplies. */
    void firstTwoPasses (float* re, float* im, int total) noexcept
    {
        const __m256 alternate = _mm256_setr_ps (1, -1, 1, -1, 1, -1, 1, -1);
        const __m256 lowerHalf = _mm256_setr_ps (1, 1, -1, -1, 1, 1, -1, -1);
        const __m256 turnedIm = _mm256_setr_ps (1, -1, -1, 1, 1, -1, -1, 1);
        for (int k = 0; k < total; k += 8)
        {
            const __m256 xRe = _mm256_loadu_ps (re + k), xIm = _mm256_loadu_ps (im + k);
            // Half-length 1: x0 + x1, x0 - x1, x2 + x3, x2 - x3.
            const __m256 aRe = _mm256_add_ps (_mm256_mul_ps (xRe, alternate), _mm256_permute_ps (xRe, 0xb1));
            const __m256 aIm = _mm256_add_ps (_mm256_mul_ps (xIm, alternate), _mm256_permute_ps (xIm, 0xb1));
            // Half-length 2: a0 ± a2 and a1 ± (-j) a3, with -j a3 = a3.im - j a3.re.
            const __m256 lowRe = _mm256_permute_ps (aRe, 0x44), lowIm = _mm256_permute_ps (aIm, 0x44);
            const __m256 highRe = _mm256_permute_ps (aRe, 0xee), highIm = _mm256_permute_ps (aIm, 0xee);
            const __m256 tRe = _mm256_blend_ps (highRe, highIm, 0xaa), tIm = _mm256_blend_ps (highIm, highRe, 0xaa);
            _mm256_storeu_ps (re + k, _mm256_add_ps (_mm256_mul_ps (tRe, lowerHalf), lowRe));
            _mm256_storeu_ps (im + k, _mm256_add_ps (_mm256_mul_ps (tIm, turnedIm), lowIm));
        }
    }
}

// A pass below half-length size never reaches across a run's end, so the runs share each pass.
// Transforms shorter than 32 values, too short for the sweeps of eight lanes, take the
// four-lane passes.
void eightLanesAvx (float* re, float* im, int count, int size, const float* cosTable, const float* sinTable) noexcept
{
    if (size < 32)
    {
        fourLanes (re, im, count, size, cosTable, sinTable);
        return;
    }
    const int total = count * size;
    firstTwoPasses (re, im, total);
    passesOfFourAndEight (re, im, total, cosTable, sinTable);
    int half = 16;
    for (; 4 * half <= size; half *= 4)
        twoPasses (re, im, total, half, cosTable, sinTable);
    if (half < size)
        onePass (re, im, total, half, cosTable, sinTable);
}
} // namespace velt::fftPasses
#endif
