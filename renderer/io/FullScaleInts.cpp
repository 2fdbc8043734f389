#include "renderer/io/FullScaleInts.h"

#include "dsp/simd/Target.h"

#include <juce_core/juce_core.h>

#include <cmath>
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
/** Groups of four, rounded to nearest even as roundToInt() does in range. Clipped to full scale
    before the conversion, which gives -1 one above the most negative int; the lanes at or below
    -1 then step down by one. A sample that is not a number takes its integer from the bits of
    the NaN in the scalar rounding, so the groups only tell whether they met one; returns how
    many samples they converted. */
int convertGroups (const float* source, int* dest, int count, bool& metNaN)
{
    const __m128d scale = _mm_set1_pd (kFullScale);
    const __m128 one = _mm_set1_ps (1.0f), minusOne = _mm_set1_ps (-1.0f);
    int unordered = 0;
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m128 x = _mm_loadu_ps (source + i);
        unordered |= _mm_movemask_ps (_mm_cmpunord_ps (x, x));
        const __m128 clipped = _mm_max_ps (_mm_min_ps (x, one), minusOne);
        const __m128i low = _mm_cvtpd_epi32 (_mm_mul_pd (_mm_cvtps_pd (clipped), scale));
        const __m128i high = _mm_cvtpd_epi32 (_mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (clipped, clipped)), scale));
        const __m128i bottom = _mm_castps_si128 (_mm_cmple_ps (x, minusOne));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + i), _mm_add_epi32 (_mm_unpacklo_epi64 (low, high), bottom));
    }
    metNaN = unordered != 0;
    return i;
}
#else
int convertGroups (const float*, int*, int, bool& metNaN)
{
    metNaN = false;
    return 0;
}
#endif
} // namespace

void convertToFullScaleInts (const float* source, int* dest, int count)
{
    bool metNaN = false;
    const int grouped = convertGroups (source, dest, count, metNaN);
    if (metNaN)
        for (int i = 0; i < grouped; ++i)
            if (std::isnan (source[i]))
                dest[i] = fullScaleInt (source[i]);
    for (int i = grouped; i < count; ++i)
        dest[i] = fullScaleInt (source[i]);
}
