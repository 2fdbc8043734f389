#include "dsp/LevelFollowers.h"

#include "dsp/OnePole.h"
#include "dsp/simd/Double2.h"
#include "dsp/simd/Float4.h"

#include <cmath>

namespace velt
{
namespace
{
    constexpr double meanSquareSeconds = 0.3;

    float meanSquareCoefficient (double sampleRate) noexcept
    {
        const double samples = meanSquareSeconds * sampleRate;
        return samples > 0.0 ? static_cast<float> (1.0 - std::exp (-1.0 / samples)) : 1.0f;
    }

    float peakToDb (float peak) noexcept
    {
        return peak > 1e-7f ? static_cast<float> (20.0 * std::log10 (peak)) : -140.0f;
    }

    float meanSquareToDb (double meanSquare) noexcept
    {
        return meanSquare > 1e-20 ? static_cast<float> (10.0 * std::log10 (meanSquare)) : -200.0f;
    }
}

void LevelFollowers::prepare (double sampleRate) noexcept
{
    // 20 dB per second: the level falls by a factor of ten over one second of samples.
    const auto fall = static_cast<float> (std::exp (-std::log (10.0) / sampleRate));
    const float coefficient = meanSquareCoefficient (sampleRate);

    for (auto& peak : peaks)
        peak.fall = fall;
    for (auto& meanSquare : meanSquares)
        meanSquare.coefficient = coefficient;

    clear();
}

void LevelFollowers::pushInput (float left, float right) noexcept
{
    pushBlock (inputLeft, &left, &right, 1);
}

void LevelFollowers::pushOutput (float left, float right) noexcept
{
    pushBlock (outputLeft, &left, &right, 1);
}

void LevelFollowers::pushInput (const float* left, const float* right, int n) noexcept
{
    pushBlock (inputLeft, left, right, n);
}

void LevelFollowers::pushOutput (const float* left, const float* right, int n) noexcept
{
    pushBlock (outputLeft, left, right, n);
}

void LevelFollowers::clear() noexcept
{
    for (auto& peak : peaks)
        peak.level = 0.0f;
    for (auto& meanSquare : meanSquares)
        meanSquare.value = 0.0;
}

std::array<float, 2> LevelFollowers::getInputPeakDb() const noexcept { return peakDb (inputLeft); }
std::array<float, 2> LevelFollowers::getOutputPeakDb() const noexcept { return peakDb (outputLeft); }
std::array<float, 2> LevelFollowers::getInputRmsDb() const noexcept { return rmsDb (inputLeft); }
std::array<float, 2> LevelFollowers::getOutputRmsDb() const noexcept { return rmsDb (outputLeft); }

// Both channels side by side: the peaks in the low two lanes of a Float4, the mean squares in a
// Double2; each lane follows its channel alone.
void LevelFollowers::pushBlock (int leftFollower, const float* left, const float* right, int n) noexcept
{
    const auto l = static_cast<size_t> (leftFollower), r = l + 1;
    const Float4 zero (0.0f), tiny (tinyLevel);
    const Float4 fall (peaks[l].fall, peaks[r].fall, 1.0f, 1.0f);
    Float4 peak (peaks[l].level, peaks[r].level, 0.0f, 0.0f);
    const Double2 coefficient (static_cast<double> (meanSquares[l].coefficient), static_cast<double> (meanSquares[r].coefficient));
    Double2 meanSquare (meanSquares[l].value, meanSquares[r].value);
    for (int i = 0; i < n; ++i)
    {
        const Float4 x (left[i], right[i], 0.0f, 0.0f);
        const Float4 magnitude = x.abs();
        peak = Float4::select (magnitude > peak, magnitude, peak * fall);
        peak = Float4::select (peak < tiny, zero, peak);

        const Double2 wide = Double2::widened (x);
        meanSquare += coefficient * (wide * wide - meanSquare);
    }
    peaks[l].level = peak.lane (0);
    peaks[r].level = peak.lane (1);
    meanSquares[l].value = meanSquare.left();
    meanSquares[r].value = meanSquare.right();
}

std::array<float, 2> LevelFollowers::peakDb (int leftFollower) const noexcept
{
    const auto first = static_cast<size_t> (leftFollower);
    return { peakToDb (peaks[first].level), peakToDb (peaks[first + 1].level) };
}

std::array<float, 2> LevelFollowers::rmsDb (int leftFollower) const noexcept
{
    const auto first = static_cast<size_t> (leftFollower);
    return { meanSquareToDb (meanSquares[first].value), meanSquareToDb (meanSquares[first + 1].value) };
}
} // namespace velt
