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
    constexpr int rows = 8;
    constexpr float rootHalf = 0.70710678118654752440f;

    struct Complex
    {
        float re = 0.0f, im = 0.0f;

        friend Complex operator+ (Complex a, Complex b) { return { a.re + b.re, a.im + b.im }; }
        friend Complex operator- (Complex a, Complex b) { return { a.re - b.re, a.im - b.im }; }
        Complex times (float c, float s) const { return { re * c + im * s, im * c - re * s }; }
    };

    Complex timesMinusJ (Complex a) { return { a.im, -a.re }; }
    Complex timesEighthTurn (Complex a) { return { rootHalf * (a.re + a.im), rootHalf * (a.im - a.re) }; }
    Complex timesThreeEighthsTurn (Complex a) { return { rootHalf * (a.im - a.re), -(rootHalf * (a.re + a.im)) }; }

    void fourPoint (const Complex* in, Complex* out)
    {
        const Complex p0 = in[0] + in[2], p1 = in[1] + in[3];
        const Complex q0 = in[0] - in[2], q1 = timesMinusJ (in[1] - in[3]);
        out[0] = p0 + p1;
        out[1] = q0 + q1;
        out[2] = p0 - p1;
        out[3] = q0 - q1;
    }

    /** The eight-point transform of a, by one decimation in frequency and two four-point ones. */
    void eightPoint (const Complex* a, Complex* y)
    {
        const Complex sums[4] = { a[0] + a[4], a[1] + a[5], a[2] + a[6], a[3] + a[7] };
        const Complex turned[4] = { a[0] - a[4], timesEighthTurn (a[1] - a[5]), timesMinusJ (a[2] - a[6]),
                                    timesThreeEighthsTurn (a[3] - a[7]) };
        Complex even[4], odd[4];
        fourPoint (sums, even);
        fourPoint (turned, odd);
        for (int k = 0; k < 4; ++k)
        {
            y[2 * k] = even[k];
            y[2 * k + 1] = odd[k];
        }
    }
}

void GridAnalysis::prepare (double sampleRate)
{
    fftSize = sampleRate > 64000.0 ? 16384 : 8192;
    hop = fftSize / 8;
    binCount = fftSize / 2;
    binHz = sampleRate / fftSize;
    hopSeconds = hop / sampleRate;
    fft.prepare (binCount / rows);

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
    transformPairs();

    // Every fourth bin into one of four sums, added in pairs at the end.
    double sums[4] = {};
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
        sums[k % 4] += binPower;
    }
    const double total = (sums[0] + sums[1]) + (sums[2] + sums[3]);
    silent = total / binCount < silentMeanPower;
}

// The half-length transform of M pairs as eight rows of M / 8: an eight-point transform down
// every column, each row twiddled by e^(-j 2 pi r c / M), a transform along every row; bin
// r + 8k is row r's bin k.
void GridAnalysis::transformPairs() noexcept
{
    const int columns = binCount / rows;
    std::vector<float> rowRe (re.size()), rowIm (im.size());
    for (int c = 0; c < columns; ++c)
    {
        Complex column[rows], bins[rows];
        for (int r = 0; r < rows; ++r)
            column[r] = { re[static_cast<size_t> (r * columns + c)], im[static_cast<size_t> (r * columns + c)] };
        eightPoint (column, bins);
        for (int r = 0; r < rows; ++r)
        {
            const double angle = twoPi * r * c / binCount;
            const Complex t = r == 0 ? bins[0] : bins[r].times (static_cast<float> (std::cos (angle)), static_cast<float> (std::sin (angle)));
            rowRe[static_cast<size_t> (r * columns + c)] = t.re;
            rowIm[static_cast<size_t> (r * columns + c)] = t.im;
        }
    }
    for (int r = 0; r < rows; ++r)
        fft.forward (rowRe.data() + r * columns, rowIm.data() + r * columns);
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < columns; ++k)
        {
            re[static_cast<size_t> (r + rows * k)] = rowRe[static_cast<size_t> (r * columns + k)];
            im[static_cast<size_t> (r + rows * k)] = rowIm[static_cast<size_t> (r * columns + k)];
        }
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
