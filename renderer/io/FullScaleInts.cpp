#include "renderer/io/FullScaleInts.h"

#include "renderer/io/FullScaleQuad.h"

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
/** Groups of four; since a NaN takes the scalar rounding, they only tell whether they met one.
    Returns how many samples they converted. */
int convertGroups (const float* source, int* dest, int count, bool& metNaN)
{
    const FullScaleQuad convert;
    int unordered = 0;
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m128 x = _mm_loadu_ps (source + i);
        unordered |= _mm_movemask_ps (_mm_cmpunord_ps (x, x));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + i), convert (x));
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
