#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

/** Sine measurements of stereo stages and the Audio EQ Cookbook's analogue prototypes,
    evaluated on the bilinear transform's warped frequency axis, as independent references. */
namespace filter_test
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double pi = twoPi / 2.0;

inline double toDb (double gain) { return 20.0 * std::log10 (gain); }

/** Amplitude of the component at `frequency`; exact for whole cycles in the window. */
inline double toneAmplitude (const std::vector<float>& x, double frequency, double sampleRate)
{
    std::complex<double> sum;
    for (size_t n = 0; n < x.size(); ++n)
        sum += double (x[n]) * std::polar (1.0, -twoPi * frequency * double (n) / sampleRate);
    return 2.0 * std::abs (sum) / double (x.size());
}

inline double meanSquare (const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += double (v) * v;
    return sum / double (x.size());
}

/** Runs a sine into both channels of `process (float& left, float& right)` until it settles and
    returns the left channel's gain in dB, measured over a whole number of cycles. */
template <typename Process>
double sineGainDb (Process&& process, double frequency, double sampleRate, double amplitude = 0.01)
{
    const auto settle = static_cast<int64_t> (sampleRate);
    const double cycles = std::ceil (frequency);
    const auto window = static_cast<int64_t> (std::lround (cycles * sampleRate / frequency));
    const double measuredFrequency = cycles * sampleRate / double (window);

    std::vector<float> output;
    output.reserve (static_cast<size_t> (window));
    for (int64_t n = 0; n < settle + window; ++n)
    {
        float left = static_cast<float> (amplitude * std::sin (twoPi * measuredFrequency * double (n) / sampleRate));
        float right = left;
        process (left, right);
        if (n >= settle)
            output.push_back (left);
    }
    return toDb (toneAmplitude (output, measuredFrequency, sampleRate) / amplitude);
}

/** s = j * tan(pi f / fs) / tan(pi f0 / fs): the point where the prewarped prototype is evaluated. */
inline std::complex<double> warpedS (double frequency, double corner, double sampleRate)
{
    return { 0.0, std::tan (pi * frequency / sampleRate) / std::tan (pi * corner / sampleRate) };
}

inline double firstOrderLowPassDb (double frequency, double corner, double sampleRate)
{
    const auto s = warpedS (frequency, corner, sampleRate);
    return toDb (std::abs (1.0 / (s + 1.0)));
}

inline double lowPassDb (double frequency, double corner, double q, double sampleRate)
{
    const auto s = warpedS (frequency, corner, sampleRate);
    return toDb (std::abs (1.0 / (s * s + s / q + 1.0)));
}

inline double highPassDb (double frequency, double corner, double q, double sampleRate)
{
    const auto s = warpedS (frequency, corner, sampleRate);
    return toDb (std::abs (s * s / (s * s + s / q + 1.0)));
}

inline double bandPassDb (double frequency, double centre, double q, double sampleRate)
{
    const auto s = warpedS (frequency, centre, sampleRate);
    return toDb (std::abs ((s / q) / (s * s + s / q + 1.0)));
}

/** The shelf's 1/Q from the Cookbook's slope parameter S. */
inline double shelfInverseQ (double a, double slope)
{
    return std::sqrt ((a + 1.0 / a) * (1.0 / slope - 1.0) + 2.0);
}

inline double lowShelfDb (double frequency, double corner, double gainDb, double slope, double sampleRate)
{
    const double a = std::pow (10.0, gainDb / 40.0);
    const auto s = warpedS (frequency, corner, sampleRate);
    const double k = std::sqrt (a) * shelfInverseQ (a, slope);
    return toDb (std::abs (a * (s * s + k * s + a) / (a * s * s + k * s + 1.0)));
}

inline double highShelfDb (double frequency, double corner, double gainDb, double slope, double sampleRate)
{
    const double a = std::pow (10.0, gainDb / 40.0);
    const auto s = warpedS (frequency, corner, sampleRate);
    const double k = std::sqrt (a) * shelfInverseQ (a, slope);
    return toDb (std::abs (a * (a * s * s + k * s + 1.0) / (s * s + k * s + a)));
}

/** Deterministic white noise in -amplitude..amplitude. */
inline std::vector<float> noise (size_t length, float amplitude, uint32_t seed = 1)
{
    std::vector<float> x (length);
    for (auto& v : x)
    {
        seed = seed * 1664525u + 1013904223u;
        v = amplitude * (static_cast<float> (seed >> 8) / 8388608.0f - 1.0f);
    }
    return x;
}
} // namespace filter_test
