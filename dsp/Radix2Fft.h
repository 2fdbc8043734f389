#pragma once

#include "dsp/simd/Kernels.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace velt
{
/** In-place, single-precision, iterative radix-2 complex FFT with precomputed tables.
    Only the forward, unnormalised transform is needed by the engine. */
class Radix2Fft
{
public:
    /** Sizes the tables for the smallest power of two of at least n (and at least 2); the
        passes from half-length 4 on run on the given kernel set. Allocates. */
    void prepare (int n, const simd::Kernels& kernels);

    /** Transforms size() complex values in place: X[k] = sum x[n] e^(-j 2 pi k n / N). */
    void forward (float* re, float* im) const noexcept;

    /** Transforms `count` runs of size() complex values, one after the other, whose values
        already stand in bit-reversed order; the results come in natural order, as forward()'s. */
    void forwardFromBitReversed (float* re, float* im, int count = 1) const noexcept;

    int getSize() const noexcept { return size; }

    /** Where value i stands in bit-reversed order, for callers that write it there directly. */
    const int32_t* bitReversedPositions() const noexcept { return reversedPosition.data(); }

private:
    int32_t size = 0;
    const simd::Kernels* passKernels = nullptr;
    // The twiddles of each pass side by side: the pass of half-length h reads h values from
    // offset h - 1, so its inner loop runs over contiguous memory.
    std::vector<float> cosTable, sinTable;
    // Each value's place in bit-reversed order, and the index pairs the reordering exchanges,
    // each once.
    std::vector<int32_t> reversedPosition;
    std::vector<std::pair<int32_t, int32_t>> swaps;
};
} // namespace velt
