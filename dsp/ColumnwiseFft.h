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
    has its columns done, one by one, while the new eighth comes in, and only the rows are
    left for when it is complete. */
class ColumnwiseFft
{
public:
    static constexpr int rows = 8;
    /** Columns are transformed four at a time: eight real values from each row. */
    static constexpr int columnsPerGroup = 4;
    static constexpr int valuesPerGroup = 2 * columnsPerGroup;

    /** Sizes the tables for n real values, a power of two of at least 64. Allocates. */
    void prepare (int n, const simd::Kernels& kernels = simd::kernelsForThisMachine());

    int getSize() const noexcept { return size; }
    int getGroupCount() const noexcept { return columnCount / columnsPerGroup; }
    /** How far apart, in real values, one row's values are from the next row's. */
    int getRowStride() const noexcept { return 2 * columnCount; }

    /** Windows and transforms columns 4g .. 4g + 3: rowValues[r] points at the eight real
        values x[r * getRowStride() + 8g ..] and rowWindow[r] at the window over them. */
    void transformGroup (int group, const float* const* rowValues, const float* const* rowWindow) noexcept;

    /** Transforms the rows and writes the M complex bins Z[k] in natural order. */
    void finish (float* zRe, float* zIm) noexcept;

private:
    void transposeRows (float* out, const float* in) const noexcept;

    Radix2Fft rowFft;
    int size = 0;
    int columnCount = 0;
    // Row r's twiddles e^(-j 2 pi r c / M) over the columns c, row after row.
    std::vector<float> twiddleCos, twiddleSin;
    // The columns' transforms, twiddled, row after row, each row in bit-reversed order so that
    // the rows' transforms start on their passes; the rows are transformed in place.
    std::vector<float> rowRe, rowIm;
    std::vector<int32_t> reversedColumn;
};
} // namespace velt
