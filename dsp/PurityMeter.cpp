#include "dsp/PurityMeter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velt
{
namespace
{
    // The transform's length at 44.1 and 48 kHz, about 5.5 Hz a bin; at higher rates it grows with
    // the rate, so that every rate reads the same bins of the same width and the harmonics' windows
    // stay as far apart.
    constexpr int baseFftSize = 8192;
    constexpr double baseRate = 48000.0;
    // The grid analyses every 1024 or 2048 samples from the same reset, so analyses a whole
    // number of hops from reset would land in the same block as every other grid analysis and
    // the two spikes would add up. Half of 1024 samples off, the meter never meets the grid.
    constexpr int firstHopHead = 512;
    constexpr float fallbackF0 = 344.53125f;
    constexpr double lowestHz = 2000.0;
    constexpr double highestHz = 20000.0;
    constexpr float smoothing = 0.25f;
    constexpr double twoPi = 6.283185307179586476925286766559;
}

int32_t PurityMeter::transformLengthFor (double rate) noexcept
{
    int32_t size = baseFftSize;
    while (size < baseFftSize * rate / baseRate)
        size *= 2;
    return size;
}

void PurityMeter::prepare (double rate, const simd::Kernels& kernels)
{
    sampleRate = rate;
    fftSize = transformLengthFor (rate);
    realFft.prepare (fftSize, kernels);

    window.resize (fftSize);
    for (int n = 0; n < fftSize; ++n)
        window[static_cast<size_t> (n)] = static_cast<float> (0.5 - 0.5 * std::cos (twoPi * n / (fftSize - 1)));

    const double binHz = sampleRate / fftSize;
    lowestBin = static_cast<int32_t> (std::ceil (lowestHz / binHz));
    highestBin = std::min (static_cast<int32_t> (std::floor (std::min (0.45 * sampleRate, highestHz) / binHz)), halfSize() - 1);

    ring.assign (fftSize, 0.0f);
    packedRe.assign (halfSize(), 0.0f);
    packedIm.assign (halfSize(), 0.0f);
    spectrumRe.assign (halfSize(), 0.0f);
    spectrumIm.assign (halfSize(), 0.0f);
    clear();
}

void PurityMeter::push (float removed, double gridF0) noexcept
{
    push (&removed, 1, gridF0);
}

void PurityMeter::push (const float* removed, int n, double gridF0) noexcept
{
    if (n <= 0)
        return;
    f0 = gridF0 > 20.0 ? static_cast<float> (gridF0) : fallbackF0;

    while (n > 0)
    {
        // Up to the ring's end or the next analysis, whichever comes first.
        const int run = std::min ({ n, fftSize - writePos, halfSize() - hopCounter });
        std::memcpy (ring.data() + writePos, removed, static_cast<size_t> (run) * sizeof (float));
        removed += run;
        n -= run;
        writePos = (writePos + run) % fftSize;
        hopCounter += run;
        if (hopCounter >= halfSize())
        {
            hopCounter = 0;
            analyse();
        }
    }
}

void PurityMeter::clear() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    writePos = 0;
    hopCounter = firstHopHead;
    purity = 0.0f;
}

/** The spectrum of the windowed ring, oldest sample first, in the bins the analysis reads. */
void PurityMeter::transformWindowed() noexcept
{
    // The ring's oldest sample sits at writePos; the linear position i reads the ring at
    // writePos + i before the wrap and at i - (fftSize - writePos) after it.
    // Each pair goes straight to its place in the transform's bit-reversed order.
    const int beforeWrap = fftSize - writePos;
    const int32_t* positions = realFft.pairPositions();
    const auto pack = [&] (int firstPair, int endPair, int offset) noexcept {
        for (int m = firstPair; m < endPair; ++m)
        {
            const auto i = static_cast<size_t> (2 * m);
            const auto r = static_cast<size_t> (2 * m + offset);
            const auto at = static_cast<size_t> (positions[m]);
            packedRe[at] = ring[r] * window[i];
            packedIm[at] = ring[r + 1] * window[i + 1];
        }
    };
    if (beforeWrap % 2 == 0)
    {
        // Analyses fall every hop from the start, so the wrap always lies between two pairs.
        pack (0, beforeWrap / 2, writePos);
        pack (beforeWrap / 2, halfSize(), -beforeWrap);
    }
    else
    {
        for (int m = 0; m < halfSize(); ++m)
        {
            const auto i = static_cast<size_t> (2 * m);
            const auto at = static_cast<size_t> (positions[m]);
            packedRe[at] = ring[static_cast<size_t> ((writePos + 2 * m) % fftSize)] * window[i];
            packedIm[at] = ring[static_cast<size_t> ((writePos + 2 * m + 1) % fftSize)] * window[i + 1];
        }
    }
    realFft.transformReorderedPairs (packedRe.data(), packedIm.data());
    realFft.splitBins (packedRe.data(), packedIm.data(), lowestBin, highestBin, spectrumRe.data(), spectrumIm.data());
}

void PurityMeter::analyse() noexcept
{
    transformWindowed();

    const double binHz = sampleRate / fftSize;
    const int lo = lowestBin, hi = highestBin;

    double removedEnergy = 0.0;
    for (int k = lo; k <= hi; ++k)
        removedEnergy += binEnergy (k);

    const double onHarmonics = removedEnergy > 1e-9 ? harmonicEnergy (lo, hi, binHz) : 0.0;
    const float ratio = static_cast<float> (removedEnergy) > 1e-9f
                            ? static_cast<float> (std::clamp (100.0 * onHarmonics / removedEnergy, 0.0, 100.0))
                            : 0.0f;

    purity += (ratio - purity) * smoothing;
}

double PurityMeter::harmonicEnergy (int lo, int hi, double binHz) const noexcept
{
    const double top = hi * binHz;
    if (f0 > top)
        return 0.0;

    // Two bins either side cover the main lobe of the Hann window.
    const int tolerance = std::max (1, static_cast<int> (std::ceil (std::max (2.0 * binHz, 0.002 * f0) / binHz)));

    // Harmonics closer than their windows share bins; each bin counts once, for the lower one.
    double energy = 0.0;
    int firstUncounted = lo;
    for (int h = 1; h * static_cast<double> (f0) <= top; ++h)
    {
        const double harmonicHz = h * static_cast<double> (f0);
        if (harmonicHz < lo * binHz)
            continue;

        const auto centre = static_cast<int> (std::lround (harmonicHz / binHz));
        const int last = std::min (centre + tolerance, hi);
        for (int j = std::max (centre - tolerance, firstUncounted); j <= last; ++j)
            energy += binEnergy (j);
        firstUncounted = std::max (firstUncounted, last + 1);
    }
    return energy;
}

double PurityMeter::binEnergy (int bin) const noexcept
{
    const double real = spectrumRe[static_cast<size_t> (bin)];
    const double imaginary = spectrumIm[static_cast<size_t> (bin)];
    return real * real + imaginary * imaginary;
}
} // namespace velt
