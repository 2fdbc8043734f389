#include "dsp/GridLineCoherence.h"

#include <algorithm>
#include <cmath>

namespace velt
{
namespace
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    constexpr double powerFloor = 1e-30;
    // Over about fifty analyses a line of scattered phase scores up to about this much by
    // chance, and a note drifting slowly beside a harmonic a little more: none of it is cut.
    constexpr double scatterShare = 0.2;
    // A periodic line under music keeps this much of its bin's power coherent and more:
    // such a line is cut in full.
    constexpr double periodicShare = 0.8;

    size_t first (int band) noexcept { return static_cast<size_t> (band) * GridLineCoherence::longestHistory; }
}

void GridLineCoherence::prepare (int bandCapacity)
{
    const auto lines = static_cast<size_t> (bandCapacity);
    advance.assign (lines, 0.0);
    phase.assign (lines, 0.0);
    historyRe.assign (lines * longestHistory, 0.0f);
    historyIm.assign (lines * longestHistory, 0.0f);
    clear();
}

void GridLineCoherence::clear() noexcept
{
    std::fill (phase.begin(), phase.end(), 0.0);
    std::fill (historyRe.begin(), historyRe.end(), 0.0f);
    std::fill (historyIm.begin(), historyIm.end(), 0.0f);
    slot = 0;
}

// Only a new layout changes the length, and placing its lines clears their whole histories.
void GridLineCoherence::setHistoryLength (int analyses) noexcept
{
    const int length = std::clamp (analyses, 1, static_cast<int> (longestHistory));
    if (length == historyLength)
        return;
    historyLength = length;
    slot %= historyLength;
}

void GridLineCoherence::place (int band, double frequency, double hopSeconds) noexcept
{
    const double cycles = frequency * hopSeconds;
    advance[static_cast<size_t> (band)] = cycles - std::floor (cycles);
    phase[static_cast<size_t> (band)] = 0.0;
    std::fill_n (historyRe.begin() + static_cast<std::ptrdiff_t> (first (band)), longestHistory, 0.0f);
    std::fill_n (historyIm.begin() + static_cast<std::ptrdiff_t> (first (band)), longestHistory, 0.0f);
}

// Turning each value back by the phase a periodic line has gained since the reference was
// set holds such a line still, whether or not its period divides the hop.
void GridLineCoherence::record (int band, float real, float imaginary) noexcept
{
    const auto k = static_cast<size_t> (band);
    const double angle = -twoPi * phase[k];
    const double c = std::cos (angle), s = std::sin (angle);
    const size_t at = first (band) + static_cast<size_t> (slot);
    historyRe[at] = static_cast<float> (real * c - imaginary * s);
    historyIm[at] = static_cast<float> (real * s + imaginary * c);
}

void GridLineCoherence::finishAnalysis (int bandCount) noexcept
{
    for (size_t k = 0; k < static_cast<size_t> (bandCount); ++k)
    {
        const double next = phase[k] + advance[k];
        phase[k] = next - std::floor (next);
    }
    slot = slot + 1 < historyLength ? slot + 1 : 0;
}

float GridLineCoherence::cutShare (int band) const noexcept
{
    double sumRe = 0.0, sumIm = 0.0, sumPower = 0.0;
    const size_t start = first (band);
    for (size_t i = start; i < start + static_cast<size_t> (historyLength); ++i)
    {
        const double re = historyRe[i], im = historyIm[i];
        const double power = re * re + im * im;
        sumRe += re;
        sumIm += im;
        sumPower += power;
    }
    const double coherent = sumRe * sumRe + sumIm * sumIm - sumPower;
    const double whole = (historyLength - 1) * sumPower;
    const double share = whole > powerFloor ? coherent / whole : 0.0;
    return static_cast<float> (std::clamp ((share - scatterShare) / (periodicShare - scatterShare), 0.0, 1.0));
}
} // namespace velt
