#pragma once

#include "dsp/simd/Target.h"

#include <limits>

#if VELT_SIMD_SSE2
/** The full-scale conversion of four samples, rounded to nearest even as roundToInt() does in
    range. Clipped to full scale before the conversion, which gives -1 one above the most negative
    int; the lanes at or below -1 then step down by one. Not for samples that are not numbers,
    whose integers the scalar rounding takes from the bits of the NaN. */
struct FullScaleQuad
{
    __m128i operator() (__m128 x) const noexcept
    {
        const __m128 clipped = _mm_max_ps (_mm_min_ps (x, one), minusOne);
        const __m128i low = _mm_cvtpd_epi32 (_mm_mul_pd (_mm_cvtps_pd (clipped), scale));
        const __m128i high = _mm_cvtpd_epi32 (_mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (clipped, clipped)), scale));
        const __m128i bottom = _mm_castps_si128 (_mm_cmple_ps (x, minusOne));
        return _mm_add_epi32 (_mm_unpacklo_epi64 (low, high), bottom);
    }

    __m128d scale = _mm_set1_pd (std::numeric_limits<int>::max());
    __m128 one = _mm_set1_ps (1.0f);
    __m128 minusOne = _mm_set1_ps (-1.0f);
};
#endif
