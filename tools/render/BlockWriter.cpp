#include "tools/render/BlockWriter.h"

#include <limits>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
    #include <emmintrin.h>
    #define VELT_BLOCK_WRITER_SSE2 1
#endif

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

#if VELT_BLOCK_WRITER_SSE2
/** Two samples at once; false when either is not a number, whose integer the scalar rounding
    takes from the bits of the NaN. Rounds to nearest even, as roundToInt() does in range. */
bool fullScaleIntPair (const float* source, int* dest)
{
    const __m128d x = _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (source))));
    if (_mm_movemask_pd (_mm_cmpunord_pd (x, x)) != 0)
        return false;
    const __m128d top = _mm_cmpge_pd (x, _mm_set1_pd (1.0));
    const __m128d bottom = _mm_cmple_pd (x, _mm_set1_pd (-1.0));
    const __m128d inRange = _mm_mul_pd (x, _mm_set1_pd (kFullScale));
    const __m128d clipped = _mm_or_pd (_mm_and_pd (top, _mm_set1_pd (kFullScale)),
                                       _mm_and_pd (bottom, _mm_set1_pd (std::numeric_limits<int>::min())));
    const __m128d y = _mm_or_pd (_mm_andnot_pd (_mm_or_pd (top, bottom), inRange), clipped);
    _mm_storel_epi64 (reinterpret_cast<__m128i*> (dest), _mm_cvtpd_epi32 (y));
    return true;
}
#endif

void convertToFullScaleInts (const float* source, int* dest, int count)
{
    int i = 0;
#if VELT_BLOCK_WRITER_SSE2
    for (; i + 2 <= count; i += 2)
        if (! fullScaleIntPair (source + i, dest + i))
        {
            dest[i] = fullScaleInt (source[i]);
            dest[i + 1] = fullScaleInt (source[i + 1]);
        }
#endif
    for (; i < count; ++i)
        dest[i] = fullScaleInt (source[i]);
}
} // namespace

BlockWriter::BlockWriter (juce::AudioFormatWriter& formatWriter, int numChannels, int maxBlockSize)
    : writer (formatWriter)
{
    if (writer.isFloatingPoint())
        return;
    converted.assign (static_cast<size_t> (numChannels), std::vector<int> (static_cast<size_t> (maxBlockSize)));
    for (const auto& channel : converted)
        channels.push_back (channel.data());
    channels.push_back (nullptr);
}

bool BlockWriter::write (const juce::AudioBuffer<float>& block, int start, int count)
{
    if (writer.isFloatingPoint() || count <= 0)
        return writer.writeFromAudioSampleBuffer (block, start, count);
    jassert (block.getNumChannels() == static_cast<int> (converted.size()));
    jassert (count <= static_cast<int> (converted.front().size()));
    for (size_t c = 0; c < converted.size(); ++c)
        convertToFullScaleInts (block.getReadPointer (static_cast<int> (c), start), converted[c].data(), count);
    return writer.write (channels.data(), count);
}
