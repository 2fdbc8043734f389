#pragma once

#include <cstdint>
#include <vector>

namespace velt::reference
{
/** In-place, single-precision, iterative radix-2 complex FFT with precomputed tables.
    Only the forward, unnormalised transform is needed by the engine. */
class Radix2Fft
{
public:
    /** Sizes the tables for the smallest power of two of at least n (and at least 2). Allocates. */
    void prepare (int n);

    /** Transforms size() complex values in place: X[k] = sum x[n] e^(-j 2 pi k n / N). */
    void forward (float* re, float* im) const noexcept;

    int getSize() const noexcept { return size; }

private:
    int32_t size = 0;
    std::vector<float> cosTable, sinTable;
    std::vector<int32_t> bitReverse;
};
} // namespace velt::reference
