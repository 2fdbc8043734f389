#pragma once

#include "dsp/simd/Float4.h"
#include "dsp/simd/Target.h"

#include <cstdint>
#include <cstring>

namespace velt
{
/** The left and right sample of a pair, side by side in one register where the machine has
    one. Every operation works on each lane alone with ordinary IEEE double arithmetic, so a
    stereo filter built from it gives each channel exactly what the scalar filter gives it. */
struct Double2
{
#if VELT_SIMD_SSE2
    __m128d v;

    Double2() noexcept : v (_mm_setzero_pd()) {}
    explicit Double2 (__m128d lanes) noexcept : v (lanes) {}
    Double2 (double left, double right) noexcept : v (_mm_set_pd (right, left)) {}
    explicit Double2 (double both) noexcept : v (_mm_set1_pd (both)) {}
    /** Lanes 0 and 1 of x, widened. */
    static Double2 widened (Float4 x) noexcept { return Double2 (_mm_cvtps_pd (x.v)); }

    double left() const noexcept { return _mm_cvtsd_f64 (v); }
    double right() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

    friend Double2 operator+ (Double2 a, Double2 b) noexcept { return Double2 (_mm_add_pd (a.v, b.v)); }
    friend Double2 operator- (Double2 a, Double2 b) noexcept { return Double2 (_mm_sub_pd (a.v, b.v)); }
    friend Double2 operator* (Double2 a, Double2 b) noexcept { return Double2 (_mm_mul_pd (a.v, b.v)); }
    friend Double2 operator/ (Double2 a, Double2 b) noexcept { return Double2 (_mm_div_pd (a.v, b.v)); }

    /** a < b ? a : b and a > b ? a : b, lane by lane, so a NaN in b comes through. */
    static Double2 smaller (Double2 a, Double2 b) noexcept { return Double2 (_mm_min_pd (a.v, b.v)); }
    static Double2 larger (Double2 a, Double2 b) noexcept { return Double2 (_mm_max_pd (a.v, b.v)); }

    /** Each lane rounded to float precision, as a float sample passed between stages would be. */
    Double2 roundedToFloat() const noexcept { return Double2 (_mm_cvtps_pd (_mm_cvtpd_ps (v))); }

    /** 2^k of each lane that holds k + 1.5 * 2^52 for an integer k of the normal exponent range:
        k sits in the low mantissa bits, so adding the exponent bias there and moving those bits
        up into the exponent field builds 2^k directly. */
    Double2 powerOfTwoOfShifted() const noexcept
    {
        const __m128i biased = _mm_add_epi64 (_mm_castpd_si128 (v), _mm_set1_epi64x (exponentBias));
        return Double2 (_mm_castsi128_pd (_mm_slli_epi64 (biased, mantissaBits)));
    }
#elif VELT_SIMD_NEON
    float64x2_t v;

    Double2() noexcept : v (vdupq_n_f64 (0.0)) {}
    explicit Double2 (float64x2_t lanes) noexcept : v (lanes) {}
    Double2 (double left, double right) noexcept : v (vsetq_lane_f64 (right, vdupq_n_f64 (left), 1)) {}
    explicit Double2 (double both) noexcept : v (vdupq_n_f64 (both)) {}
    static Double2 widened (Float4 x) noexcept { return Double2 (vcvt_f64_f32 (vget_low_f32 (x.v))); }

    double left() const noexcept { return vgetq_lane_f64 (v, 0); }
    double right() const noexcept { return vgetq_lane_f64 (v, 1); }

    friend Double2 operator+ (Double2 a, Double2 b) noexcept { return Double2 (vaddq_f64 (a.v, b.v)); }
    friend Double2 operator- (Double2 a, Double2 b) noexcept { return Double2 (vsubq_f64 (a.v, b.v)); }
    friend Double2 operator* (Double2 a, Double2 b) noexcept { return Double2 (vmulq_f64 (a.v, b.v)); }
    friend Double2 operator/ (Double2 a, Double2 b) noexcept { return Double2 (vdivq_f64 (a.v, b.v)); }

    // vminq and vmaxq would turn a NaN lane into the default NaN.
    static Double2 smaller (Double2 a, Double2 b) noexcept { return Double2 (vbslq_f64 (vcltq_f64 (a.v, b.v), a.v, b.v)); }
    static Double2 larger (Double2 a, Double2 b) noexcept { return Double2 (vbslq_f64 (vcgtq_f64 (a.v, b.v), a.v, b.v)); }

    Double2 roundedToFloat() const noexcept { return Double2 (vcvt_f64_f32 (vcvt_f32_f64 (v))); }

    Double2 powerOfTwoOfShifted() const noexcept
    {
        const int64x2_t biased = vaddq_s64 (vreinterpretq_s64_f64 (v), vdupq_n_s64 (exponentBias));
        return Double2 (vreinterpretq_f64_s64 (vshlq_n_s64 (biased, mantissaBits)));
    }
#else
    double l = 0.0, r = 0.0;

    Double2() noexcept = default;
    Double2 (double left, double right) noexcept : l (left), r (right) {}
    explicit Double2 (double both) noexcept : l (both), r (both) {}
    static Double2 widened (Float4 x) noexcept { return { static_cast<double> (x.x[0]), static_cast<double> (x.x[1]) }; }

    double left() const noexcept { return l; }
    double right() const noexcept { return r; }

    friend Double2 operator+ (Double2 a, Double2 b) noexcept { return { a.l + b.l, a.r + b.r }; }
    friend Double2 operator- (Double2 a, Double2 b) noexcept { return { a.l - b.l, a.r - b.r }; }
    friend Double2 operator* (Double2 a, Double2 b) noexcept { return { a.l * b.l, a.r * b.r }; }
    friend Double2 operator/ (Double2 a, Double2 b) noexcept { return { a.l / b.l, a.r / b.r }; }

    static Double2 smaller (Double2 a, Double2 b) noexcept { return { a.l < b.l ? a.l : b.l, a.r < b.r ? a.r : b.r }; }
    static Double2 larger (Double2 a, Double2 b) noexcept { return { a.l > b.l ? a.l : b.l, a.r > b.r ? a.r : b.r }; }

    Double2 roundedToFloat() const noexcept
    {
        return { static_cast<double> (static_cast<float> (l)), static_cast<double> (static_cast<float> (r)) };
    }

    Double2 powerOfTwoOfShifted() const noexcept { return { powerOfTwoOfShifted (l), powerOfTwoOfShifted (r) }; }

    static double powerOfTwoOfShifted (double shifted) noexcept
    {
        uint64_t bits;
        std::memcpy (&bits, &shifted, sizeof bits);
        bits = (bits + exponentBias) << mantissaBits;
        double value;
        std::memcpy (&value, &bits, sizeof value);
        return value;
    }
#endif

    friend Double2 operator* (double a, Double2 b) noexcept { return Double2 (a) * b; }
    Double2& operator+= (Double2 b) noexcept { return *this = *this + b; }

    float leftFloat() const noexcept { return static_cast<float> (left()); }
    float rightFloat() const noexcept { return static_cast<float> (right()); }

private:
    static constexpr int exponentBias = 1023;
    static constexpr int mantissaBits = 52;
};
} // namespace velt
