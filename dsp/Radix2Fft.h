#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// Where the compiler can build a function for AVX alone and ask the processor for it, the
// longer passes run eight lanes wide on processors that have it.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
    #define VELT_FFT_AVX 1
#else
    #define VELT_FFT_AVX 0
#endif

namespace velt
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
    void butterflies (float* re, float* im, int half) const noexcept;
    template <int half>
    void shortButterflies (float* re, float* im) const noexcept;

    int32_t size = 0;
    bool eightLanes = false;
    // The twiddles of each pass side by side: the pass of half-length h reads h values from
    // offset h - 1, so its inner loop runs over contiguous memory.
    std::vector<float> cosTable, sinTable;
    // The index pairs the bit-reversed reordering exchanges, each once.
    std::vector<std::pair<int32_t, int32_t>> swaps;
};
} // namespace velt
