#pragma once

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
    #include <xmmintrin.h>
    #define VELT_FLOAT4_SSE 1
#endif

namespace velt
{
/** Four neighbouring floats handled at once where the machine can. Every operation works on
    each lane alone with ordinary IEEE float arithmetic, so a loop over Float4 gives each element
    exactly what the scalar loop gives it. */
struct Float4
{
#if VELT_FLOAT4_SSE
    __m128 v;

    explicit Float4 (__m128 lanes) noexcept : v (lanes) {}
    static Float4 load (const float* p) noexcept { return Float4 (_mm_loadu_ps (p)); }
    void store (float* p) const noexcept { _mm_storeu_ps (p, v); }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return Float4 (_mm_add_ps (a.v, b.v)); }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return Float4 (_mm_sub_ps (a.v, b.v)); }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return Float4 (_mm_mul_ps (a.v, b.v)); }

    /** (a0 a2 b0 b2) and (a1 a3 b1 b3): every other value of eight in a row. */
    static Float4 evens (Float4 a, Float4 b) noexcept { return Float4 (_mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (2, 0, 2, 0))); }
    static Float4 odds (Float4 a, Float4 b) noexcept { return Float4 (_mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (3, 1, 3, 1))); }
    /** (a0 b0 a1 b1) and (a2 b2 a3 b3): the inverse of evens and odds. */
    static Float4 interleaveLow (Float4 a, Float4 b) noexcept { return Float4 (_mm_unpacklo_ps (a.v, b.v)); }
    static Float4 interleaveHigh (Float4 a, Float4 b) noexcept { return Float4 (_mm_unpackhi_ps (a.v, b.v)); }
    /** (a0 a1 b0 b1) and (a2 a3 b2 b3): pairs of eight in a row. */
    static Float4 lowPairs (Float4 a, Float4 b) noexcept { return Float4 (_mm_movelh_ps (a.v, b.v)); }
    static Float4 highPairs (Float4 a, Float4 b) noexcept { return Float4 (_mm_movehl_ps (b.v, a.v)); }
#else
    float x[4];

    static Float4 load (const float* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
    void store (float* p) const noexcept
    {
        for (int i = 0; i < 4; ++i)
            p[i] = x[i];
    }

    template <typename Op>
    static Float4 each (Float4 a, Float4 b, Op op) noexcept
    {
        return { { op (a.x[0], b.x[0]), op (a.x[1], b.x[1]), op (a.x[2], b.x[2]), op (a.x[3], b.x[3]) } };
    }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return each (a, b, [] (float p, float q) { return p + q; }); }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return each (a, b, [] (float p, float q) { return p - q; }); }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return each (a, b, [] (float p, float q) { return p * q; }); }

    static Float4 evens (Float4 a, Float4 b) noexcept { return { { a.x[0], a.x[2], b.x[0], b.x[2] } }; }
    static Float4 odds (Float4 a, Float4 b) noexcept { return { { a.x[1], a.x[3], b.x[1], b.x[3] } }; }
    static Float4 interleaveLow (Float4 a, Float4 b) noexcept { return { { a.x[0], b.x[0], a.x[1], b.x[1] } }; }
    static Float4 interleaveHigh (Float4 a, Float4 b) noexcept { return { { a.x[2], b.x[2], a.x[3], b.x[3] } }; }
    static Float4 lowPairs (Float4 a, Float4 b) noexcept { return { { a.x[0], a.x[1], b.x[0], b.x[1] } }; }
    static Float4 highPairs (Float4 a, Float4 b) noexcept { return { { a.x[2], a.x[3], b.x[2], b.x[3] } }; }
#endif
};
} // namespace velt
