#include "dsp/RealFft.h"

#include "dsp/FastPaths.h"
#include "dsp/RealSplit.h"
#include "dsp/simd/Float4.h"

#include <cmath>

namespace velt
{
namespace
{
    constexpr double twoPi = 6.283185307179586476925286766559;
}

void RealFft::prepare (int n, const simd::Kernels& kernels)
{
    size = n;
    const int half = n / 2;
    halfFft.prepare (half, kernels);
    splitKernel = kernels.splitBins;
    splitCos.resize (static_cast<size_t> (half));
    splitSin.resize (static_cast<size_t> (half));
    for (int k = 0; k < half; ++k)
    {
        splitCos[static_cast<size_t> (k)] = static_cast<float> (std::cos (twoPi * k / n));
        splitSin[static_cast<size_t> (k)] = static_cast<float> (std::sin (twoPi * k / n));
    }
}

namespace
{
    // Bin k of the even values' transform is (Z[k] + conj Z[M - k]) / 2 and of the odd values'
    // (Z[k] - conj Z[M - k]) / 2j, with M the half size and Z[M] = Z[0]; X[k] is the first plus
    // e^(-j 2 pi k / n) times the second. One bin, k, with the mirrored bin's values given:
    template <bool withPowers>
    void splitBin (const RealSplit& split, int k, float br, float bi) noexcept
    {
        const auto i = static_cast<size_t> (k);
        const float ar = split.zRe[i], ai = split.zIm[i];
        const float evenRe = 0.5f * (ar + br), evenIm = 0.5f * (ai - bi);
        const float oddRe = 0.5f * (ai + bi), oddIm = 0.5f * (br - ar);
        const float re = evenRe + (split.cosines[i] * oddRe + split.sines[i] * oddIm);
        const float im = evenIm + (split.cosines[i] * oddIm - split.sines[i] * oddRe);
        split.xRe[i] = re;
        split.xIm[i] = im;
        if constexpr (withPowers)
            split.power[i] = re * re + im * im;
    }

    template <bool withPowers>
    void splitFourLanes (const RealSplit& split) noexcept
    {
        const auto [zRe, zIm, c, s, half, first, last, xRe, xIm, power] = split;
        int k = first;
        if (k == 0)
        {
            splitBin<withPowers> (split, 0, zRe[0], zIm[0]);
            ++k;
        }
        // Four bins at a time: the mirrored bins M - k - 3 .. M - k are loaded and turned around.
        const Float4 halfLane (0.5f);
        for (; k + 3 <= last; k += 4)
        {
            const Float4 ar = Float4::load (zRe + k), ai = Float4::load (zIm + k);
            const Float4 br = Float4::load (zRe + half - k - 3).reversed();
            const Float4 bi = Float4::load (zIm + half - k - 3).reversed();
            const Float4 evenRe = halfLane * (ar + br), evenIm = halfLane * (ai - bi);
            const Float4 oddRe = halfLane * (ai + bi), oddIm = halfLane * (br - ar);
            const Float4 ck = Float4::load (c + k), sk = Float4::load (s + k);
            const Float4 re = evenRe + (ck * oddRe + sk * oddIm);
            const Float4 im = evenIm + (ck * oddIm - sk * oddRe);
            re.store (xRe + k);
            im.store (xIm + k);
            if constexpr (withPowers)
                (re * re + im * im).store (power + k);
        }
        for (; k <= last; ++k)
            splitBin<withPowers> (split, k, zRe[half - k], zIm[half - k]);
    }
}

void realSplit::fourLanes (const RealSplit& split) noexcept
{
    if (split.power != nullptr)
        splitFourLanes<true> (split);
    else
        splitFourLanes<false> (split);
}

#if VELTRANE_FAST_PATHS
void RealFft::splitBins (const float* zRe, const float* zIm, int first, int last, float* xRe, float* xIm) const noexcept
{
    splitKernel ({ zRe, zIm, splitCos.data(), splitSin.data(), getHalfSize(), first, last, xRe, xIm, nullptr });
}

void RealFft::splitBinsAndPowers (const float* zRe, const float* zIm, int first, int last, float* xRe, float* xIm,
                                  float* power) const noexcept
{
    splitKernel ({ zRe, zIm, splitCos.data(), splitSin.data(), getHalfSize(), first, last, xRe, xIm, power });
}
#endif
} // namespace velt
