#include "renderer/io/Int24Packing.h"

#include "dsp/simd/Target.h"

#include <cstdint>

namespace
{
#if VELT_SIMD_SSE2
/** Four samples to twelve bytes: each 64-bit lane joins its two samples into six bytes, then the
    upper lane moves down beside the lower. */
size_t packInt24Groups (const int* samples, size_t count, unsigned char* bytes)
{
    const __m128i lowSample = _mm_set1_epi64x (0x0000000000ffffffLL);
    const __m128i highSample = _mm_set1_epi64x (0x0000ffffff000000LL);
    const __m128i lowLane = _mm_set_epi64x (0, -1);
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m128i top = _mm_srli_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (samples + i)), 8);
        const __m128i pairs = _mm_or_si128 (_mm_and_si128 (top, lowSample), _mm_and_si128 (_mm_srli_epi64 (top, 8), highSample));
        const __m128i packed = _mm_or_si128 (_mm_and_si128 (pairs, lowLane), _mm_srli_si128 (_mm_andnot_si128 (lowLane, pairs), 2));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (bytes + 3 * i), packed);
    }
    return i;
}
#else
size_t packInt24Groups (const int*, size_t, unsigned char*) { return 0; }
#endif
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
