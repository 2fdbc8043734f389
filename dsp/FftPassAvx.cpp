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
    // Eight complex values to a pair of AVX registers, or four to SSE ones for the passes too
    // short for eight.
    struct Wide
    {
        using Lanes = __m256;
        struct C
        {
            Lanes re, im;
        };
        static constexpr int width = 8;
        static Lanes load (const float* p) noexcept { return _mm256_loadu_ps (p); }
        static void store (float* p, Lanes x) noexcept { _mm256_storeu_ps (p, x); }
        static Lanes add (Lanes a, Lanes b) noexcept { return _mm256_add_ps (a, b); }
        static Lanes sub (Lanes a, Lanes b) noexcept { return _mm256_sub_ps (a, b); }
        static Lanes mul (Lanes a, Lanes b) noexcept { return _mm256_mul_ps (a, b); }
    };

    struct Narrow
    {
        using Lanes = __m128;
        struct C
        {
            Lanes re, im;
        };
        static constexpr int width = 4;
        static Lanes load (const float* p) noexcept { return _mm_loadu_ps (p); }
        static void store (float* p, Lanes x) noexcept { _mm_storeu_ps (p, x); }
        static Lanes add (Lanes a, Lanes b) noexcept { return _mm_add_ps (a, b); }
        static Lanes sub (Lanes a, Lanes b) noexcept { return _mm_sub_ps (a, b); }
        static Lanes mul (Lanes a, Lanes b) noexcept { return _mm_mul_ps (a, b); }
    };

    template <typename V>
    struct Pass
    {
        using C = typename V::C;

        static C load (const float* re, const float* im, int at) noexcept { return { V::load (re + at), V::load (im + at) }; }
        static void store (float* re, float* im, int at, C x) noexcept
        {
            V::store (re + at, x.re);
            V::store (im + at, x.im);
        }

        /** A + W B into A and A - W B into B, with W = c - j s. */
        static void butterfly (C& a, C& b, C w) noexcept
        {
            const auto tRe = V::add (V::mul (b.re, w.re), V::mul (b.im, w.im));
            const auto tIm = V::sub (V::mul (b.im, w.re), V::mul (b.re, w.im));
            b = { V::sub (a.re, tRe), V::sub (a.im, tIm) };
            a = { V::add (a.re, tRe), V::add (a.im, tIm) };
        }

        /** The passes of half-length h and 2 h in one sweep: each four values h apart meet in
            two butterflies of the first pass, then cross in two of the second. */
        static void twoPasses (float* re, float* im, int total, int h, const float* cosTable, const float* sinTable) noexcept
        {
            const float* c1 = cosTable + (h - 1);
            const float* s1 = sinTable + (h - 1);
            const float* c2 = cosTable + (2 * h - 1);
            const float* s2 = sinTable + (2 * h - 1);
            for (int start = 0; start < total; start += 4 * h)
                for (int k = start; k < start + h; k += V::width)
                {
                    const int j = k - start;
                    C a = load (re, im, k), b = load (re, im, k + h), c = load (re, im, k + 2 * h), d = load (re, im, k + 3 * h);
                    const C first = { V::load (c1 + j), V::load (s1 + j) };
                    butterfly (a, b, first);
                    butterfly (c, d, first);
                    butterfly (a, c, { V::load (c2 + j), V::load (s2 + j) });
                    butterfly (b, d, { V::load (c2 + j + h), V::load (s2 + j + h) });
                    store (re, im, k, a);
                    store (re, im, k + h, b);
                    store (re, im, k + 2 * h, c);
                    store (re, im, k + 3 * h, d);
                }
        }

        static void onePass (float* re, float* im, int total, int h, const float* cosTable, const float* sinTable) noexcept
        {
            const float* c1 = cosTable + (h - 1);
            const float* s1 = sinTable + (h - 1);
            for (int start = 0; start < total; start += 2 * h)
                for (int k = start; k < start + h; k += V::width)
                {
                    C a = load (re, im, k), b = load (re, im, k + h);
                    butterfly (a, b, { V::load (c1 + k - start), V::load (s1 + k - start) });
                    store (re, im, k, a);
                    store (re, im, k + h, b);
                }
        }
    };

    /** The passes of half-length 4 and 8 on 32 values at a time: two runs of sixteen, whose
        quarters are gathered into registers of a quarter from each run and put back after. */
    void passesOfFourAndEight (float* re, float* im, int total, const float* cosTable, const float* sinTable) noexcept
    {
        using P = Pass<Wide>;
        const auto twice = [] (const float* p) noexcept { return _mm256_broadcast_ps (reinterpret_cast<const __m128*> (p)); };
        const Wide::C first = { twice (cosTable + 3), twice (sinTable + 3) };
        const Wide::C secondLow = { twice (cosTable + 7), twice (sinTable + 7) };
        const Wide::C secondHigh = { twice (cosTable + 11), twice (sinTable + 11) };
        const auto lowHalves = [] (Wide::C x, Wide::C y) noexcept {
            return Wide::C { _mm256_permute2f128_ps (x.re, y.re, 0x20), _mm256_permute2f128_ps (x.im, y.im, 0x20) };
        };
        const auto highHalves = [] (Wide::C x, Wide::C y) noexcept {
            return Wide::C { _mm256_permute2f128_ps (x.re, y.re, 0x31), _mm256_permute2f128_ps (x.im, y.im, 0x31) };
        };
        for (int k = 0; k < total; k += 32)
        {
            const Wide::C x0 = P::load (re, im, k), x1 = P::load (re, im, k + 8);
            const Wide::C x2 = P::load (re, im, k + 16), x3 = P::load (re, im, k + 24);
            Wide::C a = lowHalves (x0, x2), b = highHalves (x0, x2), c = lowHalves (x1, x3), d = highHalves (x1, x3);
            P::butterfly (a, b, first);
            P::butterfly (c, d, first);
            P::butterfly (a, c, secondLow);
            P::butterfly (b, d, secondHigh);
            P::store (re, im, k, lowHalves (a, b));
            P::store (re, im, k + 16, highHalves (a, b));
            P::store (re, im, k + 8, lowHalves (c, d));
            P::store (re, im, k + 24, highHalves (c, d));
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
void eightLanesAvx (float* re, float* im, int count, int size, const float* cosTable, const float* sinTable) noexcept
{
    if (size < 8)
    {
        fourLanes (re, im, count, size, cosTable, sinTable);
        return;
    }
    const int total = count * size;
    firstTwoPasses (re, im, total);
    int half = 4;
    if (size >= 16)
    {
        if (total % 32 == 0)
            passesOfFourAndEight (re, im, total, cosTable, sinTable);
        else
            Pass<Narrow>::twoPasses (re, im, total, half, cosTable, sinTable);
        half = 16;
    }
    for (; 4 * half <= size; half *= 4)
        Pass<Wide>::twoPasses (re, im, total, half, cosTable, sinTable);
    if (half == 4)
        Pass<Narrow>::onePass (re, im, total, half, cosTable, sinTable);
    else if (half < size)
        Pass<Wide>::onePass (re, im, total, half, cosTable, sinTable);
}
} // namespace velt::fftPasses
#endif
