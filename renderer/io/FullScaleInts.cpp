#include "renderer/io/FullScaleInts.h"

#include "dsp/simd/Target.h"

#include <juce_core/juce_core.h>

#include <limits>

namespace
{
constexpr double kFullScale = std::numeric_limits<int>::max();

/** The conversion the writer applies to floats for integer formats: -1 and below to the most
    negative int, 1 and above to the largest, everything else scaled and rounded to nearest. */
int fullScaleInt (float sample)
{
    const double x = sample;
    if (x <= -1.0)
        return std::numeric_limits<int>::min();
    if (x >= 1.0)
        return std::numeric_limits<int>::max();
    return juce::roundToInt (kFullScale * x);
}

#if VELT_SIMD_SSE2
/** Four samples at once; false when one is not a number, whose integer the scalar rounding
    takes from the bits of the NaN. Rounds to nearest even, as roundToInt() does in range, and
    clips in the integer lanes, since an out-of-range conversion gives the most negative int. */
bool fullScaleIntQuad (const float* source, int* dest)
{
    const __m128 x = _mm_loadu_ps (source);
    if (_mm_movemask_ps (_mm_cmpunord_ps (x, x)) != 0)
        return false;
    const __m128d scale = _mm_set1_pd (kFullScale);
    const __m128i low = _mm_cvtpd_epi32 (_mm_mul_pd (_mm_cvtps_pd (x), scale));
    const __m128i high = _mm_cvtpd_epi32 (_mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (x, x)), scale));
    const __m128i scaled = _mm_unpacklo_epi64 (low, high);

    const __m128i top = _mm_castps_si128 (_mm_cmpge_ps (x, _mm_set1_ps (1.0f)));
    const __m128i bottom = _mm_castps_si128 (_mm_cmple_ps (x, _mm_set1_ps (-1.0f)));
    const __m128i clipped = _mm_or_si128 (_mm_and_si128 (top, _mm_set1_epi32 (std::numeric_limits<int>::max())),
                                          _mm_and_si128 (bottom, _mm_set1_epi32 (std::numeric_limits<int>::min())));
    const __m128i result = _mm_or_si128 (_mm_andnot_si128 (_mm_or_si128 (top, bottom), scaled), clipped);
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest), result);
    return true;
}
#endif
} // namespace

void convertToFullScaleInts (const float* source, int* dest, int count)
{
    int i = 0;
#if VELT_SIMD_SSE2
    for (; i + 4 <= count; i += 4)
        if (! fullScaleIntQuad (source + i, dest + i))
            for (int k = i; k < i + 4; ++k)
                dest[k] = fullScaleInt (source[k]);
#endif
    for (; i < count; ++i)
        dest[i] = fullScaleInt (source[i]);
}
