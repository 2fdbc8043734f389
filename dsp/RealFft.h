#pragma once

#include "dsp/Radix2Fft.h"
#include "dsp/simd/Kernels.h"

#include <vector>

namespace velt
{
/** The forward transform of n real values from a complex transform of half the length: the
    even values as the real and the odd values as the imaginary parts, split afterwards into the
    real sequence's bins. The same transform as the complex one of length n, at about half its
    cost; the caller packs the values, so that it can window them on the way in. */
class RealFft
{
public:
    /** Sizes the tables for n real values, a power of two of at least 8. Allocates. */
    void prepare (int n, const simd::Kernels& kernels);

    int getSize() const noexcept { return size; }
    int getHalfSize() const noexcept { return size / 2; }

    /** Transforms getHalfSize() pairs in place, re[m] = x[2m] and im[m] = x[2m + 1], into the
        transform Z of the half-length complex sequence. */
    void transformPairs (float* re, float* im) const noexcept { halfFft.forward (re, im); }

    /** The same, for pairs the caller wrote straight to their bit-reversed places: pair m to
        pairPositions()[m]. */
    void transformReorderedPairs (float* re, float* im) const noexcept { halfFft.forwardFromBitReversed (re, im); }
    const int32_t* pairPositions() const noexcept { return halfFft.bitReversedPositions(); }

    /** Bins first..last of the real sequence's transform, X[k] = sum x[t] e^(-j 2 pi k t / n),
        from Z; 0 <= first <= last < getHalfSize(). */
    void splitBins (const float* zRe, const float* zIm, int first, int last, float* xRe, float* xIm) const noexcept;

    /** The same bins, and their powers |X[k]|^2 into power[first..last], in the same sweep. */
    void splitBinsAndPowers (const float* zRe, const float* zIm, int first, int last, float* xRe, float* xIm,
                             float* power) const noexcept;

private:
    Radix2Fft halfFft;
    void (*splitKernel) (const RealSplit& split) noexcept = nullptr;
    int size = 0;
    // e^(-j 2 pi k / n) below the half size.
    std::vector<float> splitCos, splitSin;
};
} // namespace velt
