/*
 * Gives four-lane float arithmetic and lane masks one interface with three bodies, SSE2, NEON and
 * plain arrays, of which Target.h's macros pick one per build. Values come in through load or the
 * constructors, go through the operators and leave through store, lane or largestLane. A
 * comparison of two Float4 makes a Mask4; select turns that mask into a lane-by-lane choice, and
 * bits turns it into an int that ordinary code can branch on. The bodies have to agree on lane
 * order and on how NaN and signed zeros are picked, so a change to one needs the same change in
 * the other two.
 */
#pragma once

#include "dsp/simd/Target.h"

#include <cmath>

namespace velt
{
/** A yes or no for each lane of a Float4. */
struct Mask4
{
#if VELT_SIMD_SSE2
    // A lane is all ones or all zeros, as the compare instructions leave it. The bitwise operators
    // keep that form and Float4::select depends on it: a lane with mixed bits would blend the bits
    // of two numbers.
    __m128 v;

    explicit Mask4 (__m128 lanes) noexcept : v (lanes) {}
    friend Mask4 operator& (Mask4 a, Mask4 b) noexcept { return Mask4 (_mm_and_ps (a.v, b.v)); }
    friend Mask4 operator| (Mask4 a, Mask4 b) noexcept { return Mask4 (_mm_or_ps (a.v, b.v)); }
    // Exclusive-or with all ones flips each bit, so a yes lane becomes zero and a no lane all
    // ones. The pattern is made as an integer and cast because, read as a float, it is a NaN.
    Mask4 operator! () const noexcept { return Mask4 (_mm_xor_ps (v, _mm_castsi128_ps (_mm_set1_epi32 (-1)))); }
    /** Bit i set where lane i says yes. */
    int bits() const noexcept { return _mm_movemask_ps (v); }
#elif VELT_SIMD_NEON
    uint32x4_t v;

    explicit Mask4 (uint32x4_t lanes) noexcept : v (lanes) {}
    friend Mask4 operator& (Mask4 a, Mask4 b) noexcept { return Mask4 (vandq_u32 (a.v, b.v)); }
    friend Mask4 operator| (Mask4 a, Mask4 b) noexcept { return Mask4 (vorrq_u32 (a.v, b.v)); }
    Mask4 operator! () const noexcept { return Mask4 (vmvnq_u32 (v)); }
    int bits() const noexcept
    {
        // A yes lane is all ones, so the AND keeps just its weight and the sum across the lanes
        // builds the same number as the SSE2 movemask: yes in lanes 0 and 2 gives 1 + 4 = 5.
        const uint32_t weights[4] = { 1, 2, 4, 8 };
        return static_cast<int> (vaddvq_u32 (vandq_u32 (v, vld1q_u32 (weights))));
    }
#else
    bool m[4];

    Mask4 (bool a, bool b, bool c, bool d) noexcept : m { a, b, c, d } {}
    friend Mask4 operator& (Mask4 a, Mask4 b) noexcept { return { a.m[0] && b.m[0], a.m[1] && b.m[1], a.m[2] && b.m[2], a.m[3] && b.m[3] }; }
    friend Mask4 operator| (Mask4 a, Mask4 b) noexcept { return { a.m[0] || b.m[0], a.m[1] || b.m[1], a.m[2] || b.m[2], a.m[3] || b.m[3] }; }
    Mask4 operator! () const noexcept { return { ! m[0], ! m[1], ! m[2], ! m[3] }; }
    int bits() const noexcept { return (m[0] ? 1 : 0) | (m[1] ? 2 : 0) | (m[2] ? 4 : 0) | (m[3] ? 8 : 0); }
#endif
};

/** Four neighbouring floats handled at once where the machine can. Every operation works on
    each lane alone with ordinary IEEE float arithmetic, so a loop over Float4 gives each element
    exactly what the scalar loop gives it, on every path: the comparisons that pick a lane are
    spelled out wherever an instruction would treat a NaN or a zero's sign otherwise. */
struct Float4
{
    // The bodies below are written out for exactly four lanes, so this number cannot change alone:
    // a larger one would send the scalar store past the end of x.
    static constexpr int lanes = simd::floatLanes;

#if VELT_SIMD_SSE2
    __m128 v;

    explicit Float4 (__m128 values) noexcept : v (values) {}
    explicit Float4 (float all) noexcept : v (_mm_set1_ps (all)) {}
    // setr takes its arguments in memory order, so a lands in lane 0, just where load puts p[0].
    Float4 (float a, float b, float c, float d) noexcept : v (_mm_setr_ps (a, b, c, d)) {}
    // The unaligned load lets p start at any float, but four floats must be readable from there.
    // store likewise writes four, so a loop has to handle a shorter tail itself.
    static Float4 load (const float* p) noexcept { return Float4 (_mm_loadu_ps (p)); }
    void store (float* p) const noexcept { _mm_storeu_ps (p, v); }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return Float4 (_mm_add_ps (a.v, b.v)); }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return Float4 (_mm_sub_ps (a.v, b.v)); }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return Float4 (_mm_mul_ps (a.v, b.v)); }
    // Flips the sign bit alone, so +0 becomes -0. Subtracting from zero would leave +0 there and
    // part from the scalar path.
    Float4 operator- () const noexcept { return Float4 (_mm_xor_ps (v, _mm_set1_ps (-0.0f))); }
    // -0.0f has only the sign bit set, so the and-not clears that bit and keeps the rest.
    Float4 abs() const noexcept { return Float4 (_mm_andnot_ps (_mm_set1_ps (-0.0f), v)); }

    // A NaN on either side makes this and the other two comparisons say no. The negation of a < b
    // is therefore not a >= b: it also says yes for NaN lanes.
    friend Mask4 operator< (Float4 a, Float4 b) noexcept { return Mask4 (_mm_cmplt_ps (a.v, b.v)); }
    friend Mask4 operator<= (Float4 a, Float4 b) noexcept { return Mask4 (_mm_cmple_ps (a.v, b.v)); }
    friend Mask4 operator> (Float4 a, Float4 b) noexcept { return Mask4 (_mm_cmpgt_ps (a.v, b.v)); }
    /** a < b ? a : b and a > b ? a : b, lane by lane: what std::min (b, a) and std::max (b, a) give. */
    static Float4 smaller (Float4 a, Float4 b) noexcept { return Float4 (_mm_min_ps (a.v, b.v)); }
    // The order of the arguments matters: with a NaN on either side, or two zeros of any sign, b
    // is the result. So larger (NaN, 1) gives 1, while larger (1, NaN) gives NaN.
    static Float4 larger (Float4 a, Float4 b) noexcept { return Float4 (_mm_max_ps (a.v, b.v)); }
    // Both yes and no are already computed in all lanes when this runs, so the mask chooses
    // between results but cannot keep a computation from happening.
    static Float4 select (Mask4 m, Float4 yes, Float4 no) noexcept
    {
        return Float4 (_mm_or_ps (_mm_and_ps (m.v, yes.v), _mm_andnot_ps (m.v, no.v)));
    }
    // i must be 0 to 3; nothing checks it.
    float lane (int i) const noexcept
    {
        // _mm_store_ps needs a 16-byte aligned address, which a plain float array does not
        // promise.
        alignas (16) float x[4];
        _mm_store_ps (x, v);
        return x[i];
    }
    /** The lanes as larger() pairs them: lanes 0 and 2, 1 and 3, then the two winners. */
    float largestLane() const noexcept
    {
        // movehl brings lanes 2 and 3 down beside 0 and 1, so (1, 7, 3, 5) leaves 3 and 7 in the
        // low lanes and the last step returns 7. As each step yields its second operand on a NaN,
        // a NaN in lane 3 comes out, while one in lanes 0 to 2 is dropped.
        const __m128 pairs = _mm_max_ps (v, _mm_movehl_ps (v, v));
        return _mm_cvtss_f32 (_mm_max_ss (pairs, _mm_shuffle_ps (pairs, pairs, _MM_SHUFFLE (1, 1, 1, 1))));
    }
    /** The four lanes in the opposite order. */
    Float4 reversed() const noexcept { return Float4 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (0, 1, 2, 3))); }

    /** (a0 a2 b0 b2) and (a1 a3 b1 b3): every other value of eight in a row. */
    static Float4 evens (Float4 a, Float4 b) noexcept { return Float4 (_mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (2, 0, 2, 0))); }
    // _MM_SHUFFLE names the result lanes from the highest down, the low two taken from a and the
    // high two from b. With a = (0, 1, 2, 3) and b = (4, 5, 6, 7), evens gives (0, 2, 4, 6) and
    // odds (1, 3, 5, 7).
    static Float4 odds (Float4 a, Float4 b) noexcept { return Float4 (_mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (3, 1, 3, 1))); }
    /** (a0 b0 a1 b1) and (a2 b2 a3 b3): the inverse of evens and odds. */
    static Float4 interleaveLow (Float4 a, Float4 b) noexcept { return Float4 (_mm_unpacklo_ps (a.v, b.v)); }
    static Float4 interleaveHigh (Float4 a, Float4 b) noexcept { return Float4 (_mm_unpackhi_ps (a.v, b.v)); }
    /** (a0 a1 b0 b1) and (a2 a3 b2 b3): pairs of eight in a row. */
    static Float4 lowPairs (Float4 a, Float4 b) noexcept { return Float4 (_mm_movelh_ps (a.v, b.v)); }
    // movehl puts the upper half of its second argument into the low lanes, hence b before a here.
    static Float4 highPairs (Float4 a, Float4 b) noexcept { return Float4 (_mm_movehl_ps (b.v, a.v)); }
#elif VELT_SIMD_NEON
    float32x4_t v;

    explicit Float4 (float32x4_t values) noexcept : v (values) {}
    explicit Float4 (float all) noexcept : v (vdupq_n_f32 (all)) {}
    Float4 (float a, float b, float c, float d) noexcept
    {
        const float x[4] = { a, b, c, d };
        v = vld1q_f32 (x);
    }
    static Float4 load (const float* p) noexcept { return Float4 (vld1q_f32 (p)); }
    void store (float* p) const noexcept { vst1q_f32 (p, v); }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return Float4 (vaddq_f32 (a.v, b.v)); }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return Float4 (vsubq_f32 (a.v, b.v)); }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return Float4 (vmulq_f32 (a.v, b.v)); }
    Float4 operator- () const noexcept { return Float4 (vnegq_f32 (v)); }
    Float4 abs() const noexcept { return Float4 (vabsq_f32 (v)); }

    friend Mask4 operator< (Float4 a, Float4 b) noexcept { return Mask4 (vcltq_f32 (a.v, b.v)); }
    friend Mask4 operator<= (Float4 a, Float4 b) noexcept { return Mask4 (vcleq_f32 (a.v, b.v)); }
    friend Mask4 operator> (Float4 a, Float4 b) noexcept { return Mask4 (vcgtq_f32 (a.v, b.v)); }
    // vminq and vmaxq would turn a NaN lane into the default NaN and order the zeros.
    static Float4 smaller (Float4 a, Float4 b) noexcept { return select (a < b, a, b); }
    // For a NaN or a pair of zeros the compare says no and b is taken, which is the lane the SSE2
    // maximum returns.
    static Float4 larger (Float4 a, Float4 b) noexcept { return select (a > b, a, b); }
    static Float4 select (Mask4 m, Float4 yes, Float4 no) noexcept { return Float4 (vbslq_f32 (m.v, yes.v, no.v)); }
    float lane (int i) const noexcept
    {
        float x[4];
        vst1q_f32 (x, v);
        return x[i];
    }
    float largestLane() const noexcept
    {
        // Lines up lanes 2 and 3 against 0 and 1 as the SSE2 body does; the upper two results are
        // not used. The across-vector maximum instruction would return NaN for a NaN in any lane,
        // so it cannot stand in for these steps.
        const Float4 pairs = larger (*this, Float4 (vcombine_f32 (vget_high_f32 (v), vget_high_f32 (v))));
        const float a = vgetq_lane_f32 (pairs.v, 0), b = vgetq_lane_f32 (pairs.v, 1);
        return a > b ? a : b;
    }
    Float4 reversed() const noexcept
    {
        // The first step swaps neighbours within each half, (0, 1, 2, 3) to (1, 0, 3, 2), and the
        // second exchanges the halves, giving (3, 2, 1, 0).
        const float32x4_t swapped = vrev64q_f32 (v);
        return Float4 (vextq_f32 (swapped, swapped, 2));
    }

    static Float4 evens (Float4 a, Float4 b) noexcept { return Float4 (vuzp1q_f32 (a.v, b.v)); }
    static Float4 odds (Float4 a, Float4 b) noexcept { return Float4 (vuzp2q_f32 (a.v, b.v)); }
    static Float4 interleaveLow (Float4 a, Float4 b) noexcept { return Float4 (vzip1q_f32 (a.v, b.v)); }
    static Float4 interleaveHigh (Float4 a, Float4 b) noexcept { return Float4 (vzip2q_f32 (a.v, b.v)); }
    static Float4 lowPairs (Float4 a, Float4 b) noexcept { return Float4 (vcombine_f32 (vget_low_f32 (a.v), vget_low_f32 (b.v))); }
    static Float4 highPairs (Float4 a, Float4 b) noexcept { return Float4 (vcombine_f32 (vget_high_f32 (a.v), vget_high_f32 (b.v))); }
#else
    float x[4];

    explicit Float4 (float all) noexcept : x { all, all, all, all } {}
    Float4 (float a, float b, float c, float d) noexcept : x { a, b, c, d } {}
    static Float4 load (const float* p) noexcept { return { p[0], p[1], p[2], p[3] }; }
    void store (float* p) const noexcept
    {
        for (int i = 0; i < lanes; ++i)
            p[i] = x[i];
    }

    // Hands op the lane of a first and that of b second. smaller and larger depend on this order,
    // since their lambdas fall back to the second value.
    template <typename Op>
    static Float4 each (Float4 a, Float4 b, Op op) noexcept
    {
        return { op (a.x[0], b.x[0]), op (a.x[1], b.x[1]), op (a.x[2], b.x[2]), op (a.x[3], b.x[3]) };
    }

    template <typename Test>
    static Mask4 test (Float4 a, Float4 b, Test t) noexcept
    {
        return { t (a.x[0], b.x[0]), t (a.x[1], b.x[1]), t (a.x[2], b.x[2]), t (a.x[3], b.x[3]) };
    }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return each (a, b, [] (float p, float q) { return p + q; }); }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return each (a, b, [] (float p, float q) { return p - q; }); }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return each (a, b, [] (float p, float q) { return p * q; }); }
    Float4 operator- () const noexcept { return { -x[0], -x[1], -x[2], -x[3] }; }
    Float4 abs() const noexcept { return { std::fabs (x[0]), std::fabs (x[1]), std::fabs (x[2]), std::fabs (x[3]) }; }

    friend Mask4 operator< (Float4 a, Float4 b) noexcept { return test (a, b, [] (float p, float q) { return p < q; }); }
    friend Mask4 operator<= (Float4 a, Float4 b) noexcept { return test (a, b, [] (float p, float q) { return p <= q; }); }
    friend Mask4 operator> (Float4 a, Float4 b) noexcept { return test (a, b, [] (float p, float q) { return p > q; }); }
    // The test is spelled out because std::min (p, q) returns p for a NaN or equal zeros, where
    // this must return q.
    static Float4 smaller (Float4 a, Float4 b) noexcept { return each (a, b, [] (float p, float q) { return p < q ? p : q; }); }
    static Float4 larger (Float4 a, Float4 b) noexcept { return each (a, b, [] (float p, float q) { return p > q ? p : q; }); }
    static Float4 select (Mask4 m, Float4 yes, Float4 no) noexcept
    {
        return { m.m[0] ? yes.x[0] : no.x[0], m.m[1] ? yes.x[1] : no.x[1], m.m[2] ? yes.x[2] : no.x[2], m.m[3] ? yes.x[3] : no.x[3] };
    }
    float lane (int i) const noexcept { return x[i]; }
    float largestLane() const noexcept
    {
        // The pairing has to match the register bodies, because it shows when a NaN is present:
        // (1, 9, NaN, 2) gives 9 here, but the same test run from left to right would give 2.
        const float a = x[0] > x[2] ? x[0] : x[2], b = x[1] > x[3] ? x[1] : x[3];
        return a > b ? a : b;
    }
    Float4 reversed() const noexcept { return { x[3], x[2], x[1], x[0] }; }

    static Float4 evens (Float4 a, Float4 b) noexcept { return { a.x[0], a.x[2], b.x[0], b.x[2] }; }
    static Float4 odds (Float4 a, Float4 b) noexcept { return { a.x[1], a.x[3], b.x[1], b.x[3] }; }
    static Float4 interleaveLow (Float4 a, Float4 b) noexcept { return { a.x[0], b.x[0], a.x[1], b.x[1] }; }
    static Float4 interleaveHigh (Float4 a, Float4 b) noexcept { return { a.x[2], b.x[2], a.x[3], b.x[3] }; }
    static Float4 lowPairs (Float4 a, Float4 b) noexcept { return { a.x[0], a.x[1], b.x[0], b.x[1] }; }
    static Float4 highPairs (Float4 a, Float4 b) noexcept { return { a.x[2], a.x[3], b.x[2], b.x[3] }; }
#endif
};
} // namespace velt
