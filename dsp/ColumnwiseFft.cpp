#include "dsp/ColumnwiseFft.h"

#include "dsp/simd/Float4.h"

#include <cmath>

namespace velt
{
namespace
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    constexpr float rootHalf = 0.70710678118654752440f;

    struct Complex4
    {
        Float4 re { 0.0f }, im { 0.0f };

        friend Complex4 operator+ (Complex4 a, Complex4 b) noexcept { return { a.re + b.re, a.im + b.im }; }
        friend Complex4 operator- (Complex4 a, Complex4 b) noexcept { return { a.re - b.re, a.im - b.im }; }
        /** Times -j. */
        Complex4 quarterTurn() const noexcept { return { im, -re }; }
        /** Times e^(-j pi / 4). */
        Complex4 eighthTurn() const noexcept { return { Float4 (rootHalf) * (re + im), Float4 (rootHalf) * (im - re) }; }
        /** Times e^(-j 3 pi / 4). */
        Complex4 threeEighthsTurn() const noexcept { return { Float4 (rootHalf) * (im - re), -(Float4 (rootHalf) * (re + im)) }; }
        /** Times c - j s. */
        Complex4 turnedBy (Float4 c, Float4 s) const noexcept { return { re * c + im * s, im * c - re * s }; }
    };

    /** out[0..3] = the four-point transform of in[0..3], in natural order. */
    void fourPoint (const Complex4* in, Complex4* out) noexcept
    {
        const Complex4 p0 = in[0] + in[2], p1 = in[1] + in[3];
        const Complex4 q0 = in[0] - in[2], q1 = (in[1] - in[3]).quarterTurn();
        out[0] = p0 + p1;
        out[1] = q0 + q1;
        out[2] = p0 - p1;
        out[3] = q0 - q1;
    }

    /** The eight-point transform down the columns, by one decimation in frequency and two
        four-point transforms: the even bins from the sums, the odd ones from the turned
        differences. */
    void eightPoint (const Complex4* a, Complex4* y) noexcept
    {
        const Complex4 sums[4] = { a[0] + a[4], a[1] + a[5], a[2] + a[6], a[3] + a[7] };
        const Complex4 turned[4] = { a[0] - a[4], (a[1] - a[5]).eighthTurn(), (a[2] - a[6]).quarterTurn(),
                                     (a[3] - a[7]).threeEighthsTurn() };
        Complex4 even[4], odd[4];
        fourPoint (sums, even);
        fourPoint (turned, odd);
        for (int k = 0; k < 4; ++k)
        {
            y[2 * k] = even[k];
            y[2 * k + 1] = odd[k];
        }
    }
}

void ColumnwiseFft::prepare (int n, const simd::Kernels& kernels)
{
    size = n;
    const int half = n / 2;
    columnCount = half / rows;
    rowFft.prepare (columnCount, kernels);

    const auto values = static_cast<size_t> (half);
    twiddleCos.resize (values);
    twiddleSin.resize (values);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columnCount; ++c)
        {
            const double angle = twoPi * r * c / half;
            twiddleCos[static_cast<size_t> (r * columnCount + c)] = static_cast<float> (std::cos (angle));
            twiddleSin[static_cast<size_t> (r * columnCount + c)] = static_cast<float> (std::sin (angle));
        }
    rowRe.assign (values, 0.0f);
    rowIm.assign (values, 0.0f);

    reversedColumn.resize (static_cast<size_t> (columnCount));
    for (int c = 0; c < columnCount; ++c)
    {
        int reversed = 0;
        for (int bit = 1, mirror = columnCount / 2; bit < columnCount; bit *= 2, mirror /= 2)
            reversed |= (c & bit) != 0 ? mirror : 0;
        reversedColumn[static_cast<size_t> (c)] = reversed;
    }
}

void ColumnwiseFft::transformGroup (int group, const float* const* rowValues, const float* const* rowWindow) noexcept
{
    Complex4 column[rows];
    for (int r = 0; r < rows; ++r)
    {
        const Float4 first = Float4::load (rowValues[r]) * Float4::load (rowWindow[r]);
        const Float4 second = Float4::load (rowValues[r] + 4) * Float4::load (rowWindow[r] + 4);
        column[r] = { Float4::evens (first, second), Float4::odds (first, second) };
    }
    Complex4 bins[rows];
    eightPoint (column, bins);

    const int firstColumn = group * columnsPerGroup;
    const int32_t* reversed = reversedColumn.data() + firstColumn;
    for (int r = 0; r < rows; ++r)
    {
        const auto at = static_cast<size_t> (r * columnCount + firstColumn);
        const Complex4 t = r == 0 ? bins[0] : bins[r].turnedBy (Float4::load (twiddleCos.data() + at), Float4::load (twiddleSin.data() + at));
        float turnedRe[columnsPerGroup], turnedIm[columnsPerGroup];
        t.re.store (turnedRe);
        t.im.store (turnedIm);
        float* rowStartRe = rowRe.data() + r * columnCount;
        float* rowStartIm = rowIm.data() + r * columnCount;
        for (int c = 0; c < columnsPerGroup; ++c)
        {
            rowStartRe[reversed[c]] = turnedRe[c];
            rowStartIm[reversed[c]] = turnedIm[c];
        }
    }
}

void ColumnwiseFft::finish (float* zRe, float* zIm) noexcept
{
    rowFft.forwardFromBitReversed (rowRe.data(), rowIm.data(), rows);
    transposeRows (zRe, rowRe.data());
    transposeRows (zIm, rowIm.data());
}

// Bin r + 8k is row r's bin k: four rows by four bins at a time turn into four runs of four.
void ColumnwiseFft::transposeRows (float* out, const float* in) const noexcept
{
    for (int r = 0; r < rows; r += 4)
        for (int k = 0; k < columnCount; k += 4)
        {
            const float* at = in + r * columnCount + k;
            const Float4 a = Float4::load (at), b = Float4::load (at + columnCount);
            const Float4 c = Float4::load (at + 2 * columnCount), d = Float4::load (at + 3 * columnCount);
            const Float4 abLow = Float4::interleaveLow (a, b), abHigh = Float4::interleaveHigh (a, b);
            const Float4 cdLow = Float4::interleaveLow (c, d), cdHigh = Float4::interleaveHigh (c, d);
            Float4::lowPairs (abLow, cdLow).store (out + rows * k + r);
            Float4::highPairs (abLow, cdLow).store (out + rows * (k + 1) + r);
            Float4::lowPairs (abHigh, cdHigh).store (out + rows * (k + 2) + r);
            Float4::highPairs (abHigh, cdHigh).store (out + rows * (k + 3) + r);
        }
}
} // namespace velt
