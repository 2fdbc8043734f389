#pragma once

#include "dsp/Radix2Fft.h"
#include "dsp/simd/Kernels.h"

#include <cstdint>
#include <vector>

namespace velt
{
/** The half-length complex transform of n real values in pairs, as RealFft::transformPairs
    computes it, taken apart so that most of it runs before the last values are known.

    The M = n / 2 pairs are laid out as eight rows of M / 8 columns; the transform is an
    eight-point transform down every column, a twiddle, and a transform of M / 8 along every
    row. A column only needs its eight values, one from each row, so it can be transformed as
    soon as its value in the last row arrives: a frame that slides by an eighth of its length
    has its columns done while the new eighth comes in, and only the rows are left for when
    it is complete. */
class ColumnwiseFft
{
public:
    static constexpr int rows = 8;

    /** Sizes the tables for n real values, a power of two of at least 128. Allocates. */
    void prepare (int n, const simd::Kernels& kernels);

    int getSize() const noexcept { return size; }
    /** A row's length in real values: one value pair per column. */
    int getRowLength() const noexcept { return 2 * columnCount; }
    int getGroupCount() const noexcept { return columnCount / 8; }

    /** How many groups, counted in order, the last row's first `arrived` values complete:
        none before 3/4 of the row, then one more every fourth value. */
    int groupsCompletedBy (int arrived) const noexcept;

    /** Windows and transforms one group of eight columns. rowValues[r] and rowWindow[r] point
        at the start of row r: the values x[r * getRowLength() ..] and the window over them. */
    void transformGroup (int group, const float* const* rowValues, const float* const* rowWindow) noexcept;

    /** Transforms the rows and writes the M complex bins Z[k] in natural order. */
    void finish (float* zRe, float* zIm) noexcept;

private:
    void transposeRows (float* out, const float* in) const noexcept;

    Radix2Fft rowFft;
    void (*groupKernel) (const ColumnGroup& group) noexcept = nullptr;
    int size = 0;
    int columnCount = 0;
    // A group is the columns 2h, 2h + 1 and those a quarter, a half and three quarters of the
    // row further on. Each half of it is stored as one run of four in the rows' bit-reversed
    // order, which puts its lanes in the order c, c + 1/2, c + 1/4, c + 3/4 of the row.
    // Row r's twiddles e^(-j 2 pi r c / M) per group, in the lanes' order.
    std::vector<float> twiddleCos, twiddleSin;
    // The columns' transforms, twiddled, row after row, each row in bit-reversed order so that
    // the rows' transforms start on their passes; the rows are transformed in place.
    std::vector<float> rowRe, rowIm;
    std::vector<int32_t> reversedColumn;
};
} // namespace velt
