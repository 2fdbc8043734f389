#include "tools/render/gridfit/HarmonicCoherence.h"

#include "tools/render/gridfit/RatioScore.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kPowerFloor = 1e-30;
// Long enough to tell a harmonic from music a few tens of hertz away, short enough for a
// hundred frames in ten seconds.
constexpr size_t kFrame = 4096;
// Harmonics closer to Nyquist than this are gone after any resampler's low pass.
constexpr double kHighestShareOfRate = 0.45;

std::vector<double> hannWindow()
{
    std::vector<double> window (kFrame);
    for (size_t n = 0; n < kFrame; ++n)
        window[n] = 0.5 - 0.5 * std::cos (kTwoPi * static_cast<double> (n) / static_cast<double> (kFrame));
    return window;
}

/** The harmonic's windowed spectrum value in one frame, with its phase referred to the start
    of the file, so that a steady harmonic gives the same value in every frame. */
std::complex<double> frameValue (const std::vector<double>& windowed, double omega, size_t start)
{
    const std::complex<double> step = std::polar (1.0, -omega);
    std::complex<double> rotor = std::polar (1.0, -omega * static_cast<double> (start));
    std::complex<double> value = 0.0;
    for (double x : windowed)
    {
        value += x * rotor;
        rotor *= step;
    }
    return value;
}
} // namespace

Periodicity harmonicCoherence (const std::vector<float>& signal, double sampleRate, double f0)
{
    const size_t frames = signal.size() / kFrame;
    const int harmonics = f0 > 0.0 ? static_cast<int> (kHighestShareOfRate * sampleRate / f0) : 0;
    if (frames < 2 || harmonics < 1)
        return {};

    const auto window = hannWindow();
    std::vector<std::complex<double>> coherent (static_cast<size_t> (harmonics), 0.0);
    std::vector<double> incoherent (static_cast<size_t> (harmonics), 0.0);
    std::vector<double> windowed (kFrame);
    double total = 0.0;

    for (size_t m = 0; m < frames; ++m)
    {
        const size_t start = m * kFrame;
        for (size_t n = 0; n < kFrame; ++n)
        {
            const double x = signal[start + n];
            windowed[n] = x * window[n];
            total += x * x;
        }
        for (size_t k = 0; k < coherent.size(); ++k)
        {
            const auto value = frameValue (windowed, kTwoPi * f0 * static_cast<double> (k + 1) / sampleRate, start);
            coherent[k] += value;
            incoherent[k] += std::norm (value);
        }
    }

    // Each harmonic counts by its own ratio, so that the quiet top of music's spectrum, where a
    // flat pattern stands out most, is not drowned by the loud middle.
    double together = 0.0, apart = 0.0;
    std::vector<double> ratios;
    for (size_t k = 0; k < coherent.size(); ++k)
    {
        together += std::norm (coherent[k]);
        apart += incoherent[k];
        if (incoherent[k] > kPowerFloor)
            ratios.push_back (std::norm (coherent[k]) / incoherent[k]);
    }

    // A steady sinusoid of power a^2 / 2 gives |value| = a / 2 times the window's sum, which is
    // kFrame / 2 for a Hann window; the excess of the coherent sum over the incoherent one is
    // that power counted frames (frames - 1) times.
    const double m = static_cast<double> (frames);
    const double windowSum = static_cast<double> (kFrame) / 2.0;
    const double steadyValues = std::max (together - apart, 0.0) / (m * (m - 1.0));
    const double repeating = 2.0 * steadyValues / (windowSum * windowSum);
    const double power = std::max (total / (m * static_cast<double> (kFrame)), kPowerFloor);
    return { scoreOfRatios (std::move (ratios)), std::min (repeating / power, 1.0) };
}
