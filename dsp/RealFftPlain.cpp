#include "dsp/FastPaths.h"

#if ! VELTRANE_FAST_PATHS
    #include "dsp/RealFft.h"

    #include <cstddef>

namespace velt
{
// X[k] from Z[k] and Z[M - k], bin by bin, with M the half size and Z[M] = Z[0].
template <bool withPowers>
void RealFft::split (const float* zRe, const float* zIm, int first, int last, float* xRe, float* xIm, float* power) const noexcept
{
    const int half = getHalfSize();
    for (int k = first; k <= last; ++k)
    {
        const auto i = static_cast<std::size_t> (k);
        const int mirror = k == 0 ? 0 : half - k;
        const float ar = zRe[k], ai = zIm[k], br = zRe[mirror], bi = zIm[mirror];
        const float evenRe = 0.5f * (ar + br), evenIm = 0.5f * (ai - bi);
        const float oddRe = 0.5f * (ai + bi), oddIm = 0.5f * (br - ar);
        xRe[k] = evenRe + (splitCos[i] * oddRe + splitSin[i] * oddIm);
        xIm[k] = evenIm + (splitCos[i] * oddIm - splitSin[i] * oddRe);
        if constexpr (withPowers)
            power[k] = xRe[k] * xRe[k] + xIm[k] * xIm[k];
    }
}

void RealFft::splitBins (const float* zRe, const float* zIm, int first, int last, float* xRe, float* xIm) const noexcept
{
    split<false> (zRe, zIm, first, last, xRe, xIm, nullptr);
}

void RealFft::splitBinsAndPowers (const float* zRe, const float* zIm, int first, int last, float* xRe, float* xIm,
                                  float* power) const noexcept
{
    split<true> (zRe, zIm, first, last, xRe, xIm, power);
}
} // namespace velt
#endif
