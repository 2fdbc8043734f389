#include "dsp/GridAnalysis.h"

#include "dsp/KthSmallest.h"
#include "dsp/SortThirtyTwo.h"
#include "dsp/simd/Float4.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace velt
{
namespace
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    constexpr int scratchCapacity = 512;
    constexpr int maxNeighbours = 400;
    constexpr int sortedCapacity = 32;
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

void GridAnalysis::prepare (double sampleRate, const simd::Kernels& kernels)
{
    fftSize = sampleRate > 64000.0 ? 16384 : 8192;
    hop = fftSize / 8;
    binCount = fftSize / 2;
    binHz = sampleRate / fftSize;
    hopSeconds = hop / sampleRate;
    fft.prepare (fftSize, kernels);
    columns.prepare (fftSize, kernels);

    const auto size = static_cast<size_t> (fftSize);
    const auto bins = static_cast<size_t> (binCount);
    ring.assign (size, 0.0f);
    re.assign (bins, 0.0f);
    im.assign (bins, 0.0f);
    spectrumRe.assign (bins, 0.0f);
    spectrumIm.assign (bins, 0.0f);
    power.assign (bins, 0.0f);
    scratch.assign (scratchCapacity, 0.0f);
    selection.assign (scratchCapacity, 0.0f);
    spareBelow.assign (scratchCapacity, 0.0f);
    spareAbove.assign (scratchCapacity, 0.0f);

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

// A group transformed a few samples after its last value arrived is the same group: within a
// hop, the samples written only replace ones older than the coming frame.
bool GridAnalysis::push (const float* mid, int n) noexcept
{
    for (int written = 0; written < n;)
    {
        const int length = std::min (n - written, fftSize - writePos);
        std::copy_n (mid + written, length, ring.begin() + static_cast<std::ptrdiff_t> (writePos));
        writePos = (writePos + length) & (fftSize - 1);
        written += length;
    }

    const int before = hopCounter;
    hopCounter += n;
    for (int group = columns.groupsCompletedBy (before); group < columns.groupsCompletedBy (hopCounter); ++group)
        transformColumns (group);
    if (hopCounter < hop)
        return false;

    hopCounter = 0;
    computeSpectrum();
    return true;
}

// The frame of the coming analysis ends with the hop: a group of its columns is complete once
// its values in the frame's newest eighth have arrived, and the older rows are still in the ring.
void GridAnalysis::transformColumns (int group) noexcept
{
    // Rows are hops, so none wraps around the ring's end.
    const int frameStart = writePos + hop - hopCounter;
    const float* values[ColumnwiseFft::rows];
    const float* windows[ColumnwiseFft::rows];
    for (int r = 0; r < ColumnwiseFft::rows; ++r)
    {
        const int n = r * columns.getRowLength();
        values[r] = ring.data() + ((frameStart + n) & (fftSize - 1));
        windows[r] = window.data() + n;
    }
    columns.transformGroup (group, values, windows);
}

void GridAnalysis::computeSpectrum() noexcept
{
    columns.finish (re.data(), im.data());
    fft.splitBinsAndPowers (re.data(), im.data(), 0, binCount - 1, spectrumRe.data(), spectrumIm.data(), power.data());

    // Sixteen float sums side by side, so that the additions do not wait on one another: the
    // total only tells silence from a signal, far from where float roundings would matter.
    Float4 sums[4] = { Float4 (0.0f), Float4 (0.0f), Float4 (0.0f), Float4 (0.0f) };
    for (int k = 0; k < binCount; k += 16)
        for (int i = 0; i < 4; ++i)
            sums[i] = sums[i] + Float4::load (power.data() + k + 4 * i);
    const Float4 sum = (sums[0] + sums[1]) + (sums[2] + sums[3]);
    const double total = (double (sum.lane (0)) + sum.lane (1)) + (double (sum.lane (2)) + sum.lane (3));
    silent = total / binCount < silentMeanPower;
}

int GridAnalysis::binOf (double frequency) const noexcept
{
    return static_cast<int> (std::lround (frequency / binHz));
}

bool GridAnalysis::hasNeighbourhood (int bin) const noexcept
{
    return bin >= guardBins && bin < binCount - guardBins;
}

std::optional<float> GridAnalysis::excessOverNeighbours (double frequency, double f0) noexcept
{
    const int bin = binOf (frequency);
    if (! hasNeighbourhood (bin))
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

// The bins from guardBins to halfWidth below the harmonic, then above it, short of 0 Hz and
// Nyquist, lowest first.
int GridAnalysis::gatherNeighbours (int bin, int halfWidth) noexcept
{
    int count = 0;
    const auto gather = [&] (int from, int to) noexcept {
        from = std::max (from, 1);
        to = std::min ({ to, binCount - 2, from + maxNeighbours - count - 1 });
        if (from > to)
            return;
        std::copy (power.begin() + from, power.begin() + to + 1, scratch.begin() + count);
        count += to + 1 - from;
    };
    gather (bin - halfWidth, bin - guardBins);
    gather (bin + guardBins, bin + halfWidth);
    return count;
}

double GridAnalysis::medianOfGathered (int count) noexcept
{
    const auto sorted = count <= sortedCapacity ? medianBySorting (count) : std::nullopt;
    return sorted ? *sorted : medianBySelection (count);
}

// Up to 32 values, the common neighbourhood, sort in registers faster than selection splits
// them. Padding below every value and above it, as much of each, puts the middle of the
// values in the middle of the 32, which the network finds before it has sorted them. A value
// that compares unordered (NaN) would leave the network's order undefined: none then.
std::optional<double> GridAnalysis::medianBySorting (int count) noexcept
{
    std::copy_n (scratch.begin(), sortedCapacity, selection.begin());
    const int padBelowEnd = count + (sortedCapacity - count) / 2;
    for (int i = count; i < sortedCapacity; ++i)
        selection[static_cast<size_t> (i)] = i < padBelowEnd ? -std::numeric_limits<float>::infinity()
                                                             : std::numeric_limits<float>::infinity();
    if (! allOrderedThirtyTwo (selection.data()))
        return std::nullopt;
    const auto [lower, upper] = middlePairOfThirtyTwo (selection.data());
    return count % 2 != 0 ? lower : 0.5 * (double (upper) + lower);
}

double GridAnalysis::medianBySelection (int count) noexcept
{
    const auto n = static_cast<size_t> (count);
    std::copy (scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t> (n), selection.begin());
    const float upper = kthSmallest (selection.data(), spareBelow.data(), spareAbove.data(), count, count / 2);
    if (count % 2 != 0)
        return upper;

    // With exactly count / 2 values below the upper middle, the lower middle is the largest of
    // them; with fewer, the upper middle value is there twice.
    int smaller = 0;
    float largestSmaller = 0.0f;
    for (size_t i = 0; i < n; ++i)
    {
        const float x = scratch[i];
        smaller += x < upper ? 1 : 0;
        largestSmaller = x < upper ? std::max (largestSmaller, x) : largestSmaller;
    }
    const double lower = smaller == count / 2 ? largestSmaller : upper;
    return 0.5 * (double (upper) + lower);
}
} // namespace velt
