#pragma once

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
    #include <emmintrin.h>
    #define VELT_DOUBLE2_SSE2 1
#endif

namespace velt
{
/** The left and right sample of a pair, side by side in one register where the machine has
    one. Every operation works on each lane alone with ordinary IEEE double arithmetic, so a
    stereo filter built from it gives each channel exactly what the scalar filter gives it. */
struct Double2
{
#if VELT_DOUBLE2_SSE2
    __m128d v;

    Double2() noexcept : v (_mm_setzero_pd()) {}
    explicit Double2 (__m128d lanes) noexcept : v (lanes) {}
    Double2 (double left, double right) noexcept : v (_mm_set_pd (right, left)) {}
    explicit Double2 (double both) noexcept : v (_mm_set1_pd (both)) {}

    double left() const noexcept { return _mm_cvtsd_f64 (v); }
    double right() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

    friend Double2 operator+ (Double2 a, Double2 b) noexcept { return Double2 (_mm_add_pd (a.v, b.v)); }
    friend Double2 operator- (Double2 a, Double2 b) noexcept { return Double2 (_mm_sub_pd (a.v, b.v)); }
    friend Double2 operator* (Double2 a, Double2 b) noexcept { return Double2 (_mm_mul_pd (a.v, b.v)); }
    friend Double2 operator/ (Double2 a, Double2 b) noexcept { return Double2 (_mm_div_pd (a.v, b.v)); }

    /** Each lane rounded to float precision, as a float sample passed between stages would be. */
    Double2 roundedToFloat() const noexcept { return Double2 (_mm_cvtps_pd (_mm_cvtpd_ps (v))); }
#else
    double l = 0.0, r = 0.0;

    Double2() noexcept = default;
    Double2 (double left, double right) noexcept : l (left), r (right) {}
    explicit Double2 (double both) noexcept : l (both), r (both) {}

    double left() const noexcept { return l; }
    double right() const noexcept { return r; }

    friend Double2 operator+ (Double2 a, Double2 b) noexcept { return { a.l + b.l, a.r + b.r }; }
    friend Double2 operator- (Double2 a, Double2 b) noexcept { return { a.l - b.l, a.r - b.r }; }
    friend Double2 operator* (Double2 a, Double2 b) noexcept { return { a.l * b.l, a.r * b.r }; }
    friend Double2 operator/ (Double2 a, Double2 b) noexcept { return { a.l / b.l, a.r / b.r }; }

    Double2 roundedToFloat() const noexcept
    {
        return { static_cast<double> (static_cast<float> (l)), static_cast<double> (static_cast<float> (r)) };
    }
#endif

    friend Double2 operator* (double a, Double2 b) noexcept { return Double2 (a) * b; }
    Double2& operator+= (Double2 b) noexcept { return *this = *this + b; }

    float leftFloat() const noexcept { return static_cast<float> (left()); }
    float rightFloat() const noexcept { return static_cast<float> (right()); }
};
} // namespace velt
