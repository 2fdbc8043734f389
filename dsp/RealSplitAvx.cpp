// Built with -mavx (and no -mfma, so that no multiply and add fuse into other roundings) and
// reached only through the kernel table once the processor said it runs AVX. Nothing inline
// from a shared header is used here: the linker may keep this file's AVX copy of it for the
// whole program, processors without AVX included.
#include "dsp/RealSplit.h"

#if VELT_SIMD_X86_LEVELS
    #include <immintrin.h>

namespace velt::realSplit
{
namespace
{
    __m256 reversed (__m256 x) noexcept
    {
        const __m256 inHalves = _mm256_permute_ps (x, 0x1b);
        return _mm256_permute2f128_ps (inHalves, inHalves, 1);
    }

    template <bool withPowers>
    int eightBinsAtATime (const RealSplit& split, int k) noexcept
    {
        const auto [zRe, zIm, c, s, half, first, last, xRe, xIm, power] = split;
        const __m256 halfLane = _mm256_set1_ps (0.5f);
        for (; k + 7 <= last; k += 8)
        {
            const __m256 ar = _mm256_loadu_ps (zRe + k), ai = _mm256_loadu_ps (zIm + k);
            const __m256 br = reversed (_mm256_loadu_ps (zRe + half - k - 7));
            const __m256 bi = reversed (_mm256_loadu_ps (zIm + half - k - 7));
            const __m256 evenRe = _mm256_mul_ps (halfLane, _mm256_add_ps (ar, br));
            const __m256 evenIm = _mm256_mul_ps (halfLane, _mm256_sub_ps (ai, bi));
            const __m256 oddRe = _mm256_mul_ps (halfLane, _mm256_add_ps (ai, bi));
            const __m256 oddIm = _mm256_mul_ps (halfLane, _mm256_sub_ps (br, ar));
            const __m256 ck = _mm256_loadu_ps (c + k), sk = _mm256_loadu_ps (s + k);
            const __m256 re = _mm256_add_ps (evenRe, _mm256_add_ps (_mm256_mul_ps (ck, oddRe), _mm256_mul_ps (sk, oddIm)));
            const __m256 im = _mm256_add_ps (evenIm, _mm256_sub_ps (_mm256_mul_ps (ck, oddIm), _mm256_mul_ps (sk, oddRe)));
            _mm256_storeu_ps (xRe + k, re);
            _mm256_storeu_ps (xIm + k, im);
            if constexpr (withPowers)
                _mm256_storeu_ps (power + k, _mm256_add_ps (_mm256_mul_ps (re, re), _mm256_mul_ps (im, im)));
        }
        return k;
    }
}

// Bin 0 and the bins short of eight at the end go to the four-lane split, which gives each
// bin the same operations.
void eightLanesAvx (const RealSplit& split) noexcept
{
    int k = split.first;
    if (k == 0)
    {
        fourLanes ({ split.zRe, split.zIm, split.cosines, split.sines, split.half, 0, 0, split.xRe, split.xIm, split.power });
        ++k;
    }
    k = split.power != nullptr ? eightBinsAtATime<true> (split, k) : eightBinsAtATime<false> (split, k);
    if (k <= split.last)
        fourLanes ({ split.zRe, split.zIm, split.cosines, split.sines, split.half, k, split.last, split.xRe, split.xIm, split.power });
}
} // namespace velt::realSplit
#endif
