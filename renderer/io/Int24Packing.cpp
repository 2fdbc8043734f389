#include "renderer/io/Int24Packing.h"

#include "dsp/simd/Target.h"
#include "renderer/io/ByteShuffles.h"
#include "renderer/io/FullScaleQuad.h"

#include <cstdint>


namespace
{
#if VELT_SIMD_X86_LEVELS
/** The top three bytes of each of four ints, side by side. */
__attribute__ ((target ("ssse3"))) __m128i gatherTopBytes (__m128i x)
{
    return _mm_shuffle_epi8 (x, _mm_setr_epi8 (1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, -1, -1, -1, -1));
}

/** Four samples to twelve bytes by one shuffle. */
__attribute__ ((target ("ssse3"))) size_t packInt24Shuffled (const int* samples, size_t count, unsigned char* bytes)
{
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m128i x = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (samples + i));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (bytes + 3 * i), gatherTopBytes (x));
    }
    return i;
}

/** Four frames at a time, converted and packed in the registers; none when a sample is not a
    number, which the single conversion takes. */
__attribute__ ((target ("ssse3"))) int packStereoShuffled (const float* left, const float* right, int count,
                                                           unsigned char* bytes)
{
    const FullScaleQuad convert;
    __m128 unordered = _mm_setzero_ps();
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m128 l = _mm_loadu_ps (left + i);
        const __m128 r = _mm_loadu_ps (right + i);
        unordered = _mm_or_ps (unordered, _mm_cmpunord_ps (l, r));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (bytes + 6 * i), gatherTopBytes (convert (_mm_unpacklo_ps (l, r))));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (bytes + 6 * i + 12), gatherTopBytes (convert (_mm_unpackhi_ps (l, r))));
    }
    return _mm_movemask_ps (unordered) != 0 ? 0 : i;
}
#endif

/** Machines without byte shuffles take the single packing. */
size_t packInt24Groups ([[maybe_unused]] const int* samples, [[maybe_unused]] size_t count,
                        [[maybe_unused]] unsigned char* bytes)
{
#if VELT_SIMD_X86_LEVELS
    if (runsByteShuffles())
        return packInt24Shuffled (samples, count, bytes);
#endif
    return 0;
}
} // namespace

void packInt24 (const int* samples, size_t count, unsigned char* bytes)
{
    for (size_t i = packInt24Groups (samples, count, bytes); i < count; ++i)
    {
        const auto value = static_cast<std::uint32_t> (samples[i]);
        bytes[3 * i] = static_cast<unsigned char> (value >> 8);
        bytes[3 * i + 1] = static_cast<unsigned char> (value >> 16);
        bytes[3 * i + 2] = static_cast<unsigned char> (value >> 24);
    }
}

int packStereoFullScaleInt24 ([[maybe_unused]] const float* left, [[maybe_unused]] const float* right,
                              [[maybe_unused]] int count, [[maybe_unused]] unsigned char* bytes)
{
#if VELT_SIMD_X86_LEVELS
    if (runsByteShuffles())
        return packStereoShuffled (left, right, count, bytes);
#endif
    return 0;
}
