#include "tools/render/gridfit/GridFit.h"

#include "dsp/Biquad.h"
#include "dsp/GridDynamicEq.h"
#include "tools/render/gridfit/HarmonicCoherence.h"
#include "tools/render/gridfit/PeriodicFold.h"

#include <cmath>

namespace
{
// Bass and kick carry most of music's power and none of a grid's upper harmonics; without them
// the music averages down from a lower level.
constexpr double kHighPassHz = 150.0;
constexpr double kButterworthQ = 0.7071067811865476;
constexpr double kWholePeriodTolerance = 1e-9;
// Measured on noise and music with and without patterns: without one, a fundamental scores at
// most 2 dB folded and 3 dB in the spectrum, where a strong line of another grid leaks into a
// few harmonics' frames (5.7 dB beside the demo's comb in three minutes of the looped demo); a
// pattern 30 dB under loud pink noise in eight seconds scores at least 5.1 dB folded and 10.3 dB
// in the spectrum.
constexpr double kFoldFitDb = 3.5;
constexpr double kCoherenceFitDb = 7.0;
// A minute holds thousands of periods, more than any pattern worth cutting needs; the middle of
// a file is where its music plays.
constexpr double kLongestScoredSeconds = 60.0;
// A pattern that repeats every P samples repeats every multiple of P too, and its harmonics are
// a subset of the longer period's: a shorter period that holds this share of the longer one's
// repeating power is the pattern's own.
constexpr double kShareOfLongerPeriod = 0.8;

std::vector<float> highPassed (const std::vector<float>& mid, double sampleRate)
{
    const auto coefficients = velt::cookbook::highPass (kHighPassHz, kButterworthQ, sampleRate);
    velt::BiquadState first, second;
    std::vector<float> out (mid.size());
    for (size_t i = 0; i < mid.size(); ++i)
        out[i] = static_cast<float> (second.process (coefficients, first.process (coefficients, mid[i])));
    return out;
}

GridCandidate scoreCandidate (const std::vector<float>& filtered, const std::vector<float>& mid, double sampleRate,
                              int index)
{
    GridCandidate candidate;
    candidate.index = index;
    candidate.f0Hz = velt::kPresetF0[static_cast<size_t> (index)];
    candidate.periodSamples = sampleRate / candidate.f0Hz;
    const double whole = std::round (candidate.periodSamples);
    const auto samples = static_cast<long> (whole);
    // Every grid period at the usual rates is a power of two, which the fold's transform needs.
    candidate.folded = std::abs (candidate.periodSamples - whole) < kWholePeriodTolerance && samples >= 4
                       && (samples & (samples - 1)) == 0;
    candidate.periodicity = candidate.folded ? foldPeriodicity (filtered, static_cast<int> (whole))
                                             : harmonicCoherence (filtered, sampleRate, candidate.f0Hz);
    candidate.fits = candidate.periodicity.scoreDb >= (candidate.folded ? kFoldFitDb : kCoherenceFitDb);
    candidate.excess = measureGridExcess (mid, sampleRate, candidate.f0Hz);
    return candidate;
}

bool isHarmonicOf (double higher, double lower)
{
    const double ratio = higher / lower;
    return ratio > 1.5 && std::abs (ratio - std::round (ratio)) < 1e-6;
}

std::optional<int> choose (const std::vector<GridCandidate>& candidates)
{
    const GridCandidate* strongest = nullptr;
    for (const auto& candidate : candidates)
        if (candidate.fits
            && (strongest == nullptr || candidate.periodicity.periodicShare > strongest->periodicity.periodicShare))
            strongest = &candidate;
    if (strongest == nullptr)
        return std::nullopt;

    const GridCandidate* chosen = strongest;
    for (const auto& candidate : candidates)
        if (candidate.fits && isHarmonicOf (candidate.f0Hz, chosen->f0Hz)
            && candidate.periodicity.periodicShare >= kShareOfLongerPeriod * strongest->periodicity.periodicShare)
            chosen = &candidate;
    return chosen->index;
}

std::vector<float> middleOf (const std::vector<float>& mid, double sampleRate)
{
    const auto longest = static_cast<size_t> (kLongestScoredSeconds * sampleRate);
    if (mid.size() <= longest)
        return mid;
    const auto start = mid.begin() + static_cast<std::ptrdiff_t> ((mid.size() - longest) / 2);
    return { start, start + static_cast<std::ptrdiff_t> (longest) };
}
} // namespace

GridFit fitGrid (const std::vector<float>& wholeMid, double sampleRate)
{
    const auto mid = middleOf (wholeMid, sampleRate);
    const auto filtered = highPassed (mid, sampleRate);
    GridFit fit;
    for (int index = 0; index < static_cast<int> (velt::kPresetF0.size()); ++index)
        fit.candidates.push_back (scoreCandidate (filtered, mid, sampleRate, index));
    fit.chosen = choose (fit.candidates);
    return fit;
}
