// Built with -mavx (and no -mfma, so that no multiply and add fuse into other roundings) and
// reached only through the kernel table once the processor said it runs AVX. Nothing inline
// from a shared header is used here: the linker may keep this file's AVX copy of it for the
// whole program, processors without AVX included.
#include "dsp/ColumnGroup.h"

#if VELT_SIMD_X86_LEVELS
    #include <immintrin.h>

namespace velt::columnGroups
{
namespace
{
    constexpr int rows = 8;

    /** The group's eight columns side by side: the first half's four lanes, then the second's. */
    struct Complex8
    {
        __m256 re, im;
    };

    Complex8 operator+ (Complex8 a, Complex8 b) noexcept { return { _mm256_add_ps (a.re, b.re), _mm256_add_ps (a.im, b.im) }; }
    Complex8 operator- (Complex8 a, Complex8 b) noexcept { return { _mm256_sub_ps (a.re, b.re), _mm256_sub_ps (a.im, b.im) }; }
    __m256 negated (__m256 x) noexcept { return _mm256_xor_ps (x, _mm256_set1_ps (-0.0f)); }
    __m256 rootHalf() noexcept { return _mm256_set1_ps (0.70710678118654752440f); }

    /** Times -j. */
    Complex8 quarterTurn (Complex8 x) noexcept { return { x.im, negated (x.re) }; }
    /** Times e^(-j pi / 4). */
    Complex8 eighthTurn (Complex8 x) noexcept
    {
        return { _mm256_mul_ps (rootHalf(), _mm256_add_ps (x.re, x.im)), _mm256_mul_ps (rootHalf(), _mm256_sub_ps (x.im, x.re)) };
    }
    /** Times e^(-j 3 pi / 4). */
    Complex8 threeEighthsTurn (Complex8 x) noexcept
    {
        return { _mm256_mul_ps (rootHalf(), _mm256_sub_ps (x.im, x.re)), negated (_mm256_mul_ps (rootHalf(), _mm256_add_ps (x.re, x.im))) };
    }
    /** Times c - j s. */
    Complex8 turnedBy (Complex8 x, __m256 c, __m256 s) noexcept
    {
        return { _mm256_add_ps (_mm256_mul_ps (x.re, c), _mm256_mul_ps (x.im, s)),
                 _mm256_sub_ps (_mm256_mul_ps (x.im, c), _mm256_mul_ps (x.re, s)) };
    }

    void fourPoint (const Complex8* in, Complex8* out) noexcept
    {
        const Complex8 p0 = in[0] + in[2], p1 = in[1] + in[3];
        const Complex8 q0 = in[0] - in[2], q1 = quarterTurn (in[1] - in[3]);
        out[0] = p0 + p1;
        out[1] = q0 + q1;
        out[2] = p0 - p1;
        out[3] = q0 - q1;
    }

    void eightPoint (const Complex8* a, Complex8* y) noexcept
    {
        const Complex8 sums[4] = { a[0] + a[4], a[1] + a[5], a[2] + a[6], a[3] + a[7] };
        const Complex8 turned[4] = { a[0] - a[4], eighthTurn (a[1] - a[5]), quarterTurn (a[2] - a[6]), threeEighthsTurn (a[3] - a[7]) };
        Complex8 even[4], odd[4];
        fourPoint (sums, even);
        fourPoint (turned, odd);
        for (int k = 0; k < 4; ++k)
        {
            y[2 * k] = even[k];
            y[2 * k + 1] = odd[k];
        }
    }

    void store (float* row, int first, int second, __m256 x) noexcept
    {
        _mm_storeu_ps (row + first, _mm256_castps256_ps128 (x));
        _mm_storeu_ps (row + second, _mm256_extractf128_ps (x, 1));
    }
}

// The loads and their pairing are the four-lane kernel's; the halves of a register then
// hold what its two Float4s hold.
void eightLanesAvx (const ColumnGroup& g) noexcept
{
    const int quarterValues = g.columnCount / 2;
    const int first = 4 * g.group;
    Complex8 column[rows];
    for (int r = 0; r < rows; ++r)
    {
        const auto windowed = [&] (int quarters) noexcept {
            const int at = first + quarters * quarterValues;
            return _mm_mul_ps (_mm_loadu_ps (g.rowValues[r] + at), _mm_loadu_ps (g.rowWindow[r] + at));
        };
        const __m128 onNone = windowed (0), onHalf = windowed (2), onQuarter = windowed (1), onThree = windowed (3);
        const __m256 a = _mm256_set_m128 (_mm_movehl_ps (onHalf, onNone), _mm_movelh_ps (onNone, onHalf));
        const __m256 b = _mm256_set_m128 (_mm_movehl_ps (onThree, onQuarter), _mm_movelh_ps (onQuarter, onThree));
        column[r] = { _mm256_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)), _mm256_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)) };
    }

    Complex8 bins[rows];
    eightPoint (column, bins);
    for (int r = 0; r < rows; ++r)
    {
        const int at = r * g.columnCount;
        const Complex8 t = r == 0 ? bins[0] : turnedBy (bins[r], _mm256_loadu_ps (g.twiddleCos + at), _mm256_loadu_ps (g.twiddleSin + at));
        store (g.rowRe + at, g.storedFirst, g.storedSecond, t.re);
        store (g.rowIm + at, g.storedFirst, g.storedSecond, t.im);
    }
}
} // namespace velt::columnGroups
#endif
