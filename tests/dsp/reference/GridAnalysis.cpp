#include "tests/dsp/reference/GridAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velt::reference
{
namespace
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    constexpr int scratchCapacity = 512;
    constexpr int maxNeighbours = 400;
    // The harmonic and four bins either side carry its own main lobe, so they never count as
    // neighbours; the same margin keeps a neighbourhood clear of 0 Hz and Nyquist.
    constexpr int guardBins = 4;
    constexpr int fewestFirstPassNeighbours = 8;
    constexpr int fewestNeighboursForMedian = 4;
    constexpr double neighbourhoodShareOfF0 = 0.3;
    constexpr double silentMeanPower = 1e-10;
    constexpr double powerFloor = 1e-20;
    // Taking the largest of three bins against a median biases the ratio upwards by about this much.
    constexpr double peakPickingBiasDb = 5.0;
}

void GridAnalysis::prepare (double sampleRate)
{
    fftSize = sampleRate > 64000.0 ? 16384 : 8192;
    hop = fftSize / 8;
    binCount = fftSize / 2;
    binHz = sampleRate / fftSize;
    hopSeconds = hop / sampleRate;
    fft.prepare (binCount);

    const auto size = static_cast<size_t> (fftSize);
    const auto bins = static_cast<size_t> (binCount);
    ring.assign (size, 0.0f);
    re.assign (bins, 0.0f);
    im.assign (bins, 0.0f);
    power.assign (bins, 0.0f);
    splitCos.resize (bins);
    splitSin.resize (bins);
    for (int k = 0; k < binCount; ++k)
    {
        splitCos[static_cast<size_t> (k)] = static_cast<float> (std::cos (twoPi * k / fftSize));
        splitSin[static_cast<size_t> (k)] = static_cast<float> (std::sin (twoPi * k / fftSize));
    }
    scratch.assign (scratchCapacity, 0.0f);

    window.resize (size);
    for (int n = 0; n < fftSize; ++n)
        window[static_cast<size_t> (n)] = static_cast<float> (0.5 - 0.5 * std::cos (twoPi * n / (fftSize - 1)));

    clear();
}

void GridAnalysis::clear() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    writePos = 0;
    hopCounter = 0;
    silent = true;
}

bool GridAnalysis::push (float mid) noexcept
{
    ring[static_cast<size_t> (writePos)] = mid;
    writePos = (writePos + 1) % fftSize;

    if (++hopCounter < hop)
        return false;

    hopCounter = 0;
    computeSpectrum();
    return true;
}

void GridAnalysis::computeSpectrum() noexcept
{
    // Oldest sample first, the even samples as the real and the odd ones as the imaginary parts
    // of a transform of half the length.
    for (int m = 0; m < binCount; ++m)
    {
        const auto i = static_cast<size_t> (2 * m);
        re[i / 2] = ring[static_cast<size_t> ((writePos + 2 * m) % fftSize)] * window[i];
        im[i / 2] = ring[static_cast<size_t> ((writePos + 2 * m + 1) % fftSize)] * window[i + 1];
    }
    fft.forward (re.data(), im.data());

    double total = 0.0;
    for (size_t k = 0; k < static_cast<size_t> (binCount); ++k)
    {
        // Bin k of the real sequence from Z[k] and Z[M - k] (Z[M] = Z[0]), M the half length.
        const size_t mirror = k == 0 ? 0 : static_cast<size_t> (binCount) - k;
        const float ar = re[k], ai = im[k], br = re[mirror], bi = im[mirror];
        const float evenRe = 0.5f * (ar + br), evenIm = 0.5f * (ai - bi);
        const float oddRe = 0.5f * (ai + bi), oddIm = 0.5f * (br - ar);
        const double real = evenRe + (splitCos[k] * oddRe + splitSin[k] * oddIm);
        const double imaginary = evenIm + (splitCos[k] * oddIm - splitSin[k] * oddRe);
        const double binPower = real * real + imaginary * imaginary;
        power[k] = static_cast<float> (binPower);
        total += binPower;
    }
    silent = total / binCount < silentMeanPower;
}

std::optional<float> GridAnalysis::excessOverNeighbours (double frequency, double f0) noexcept
{
    const auto bin = static_cast<int> (std::lround (frequency / binHz));
    if (bin < guardBins || bin >= binCount - guardBins)
        return std::nullopt;

    const auto at = [this] (int k) { return power[static_cast<size_t> (k)]; };
    const float peak = std::max ({ at (bin - 1), at (bin), at (bin + 1), 0.0f });

    const int halfWidth = std::max (static_cast<int> (std::lround (neighbourhoodShareOfF0 * f0 / binHz)), guardBins);
    int count = gatherNeighbours (bin, halfWidth);
    if (count < fewestFirstPassNeighbours)
        count = gatherNeighbours (bin, 3 * halfWidth);

    const double median = count >= fewestNeighboursForMedian ? std::max (medianOfGathered (count), powerFloor)
                                                              : powerFloor;
    const double ratio = std::max (static_cast<double> (peak), powerFloor) / median;
    return static_cast<float> (10.0 * std::log10 (ratio) - peakPickingBiasDb);
}

int GridAnalysis::gatherNeighbours (int bin, int halfWidth) noexcept
{
    int count = 0;
    for (int d = -halfWidth; d <= halfWidth && count < maxNeighbours; ++d)
    {
        const int j = bin + d;
        if (std::abs (d) < guardBins || j <= 0 || j >= binCount - 1)
            continue;
        scratch[static_cast<size_t> (count++)] = power[static_cast<size_t> (j)];
    }
    return count;
}

double GridAnalysis::medianOfGathered (int count) noexcept
{
    const auto first = scratch.begin();
    const auto middle = first + count / 2;
    std::nth_element (first, middle, first + count);

    const double upper = *middle;
    if (count % 2 != 0)
        return upper;

    // nth_element leaves every smaller value in front, so the lower middle is their largest.
    const double lower = *std::max_element (first, middle);
    return 0.5 * (upper + lower);
}
} // namespace velt::reference
