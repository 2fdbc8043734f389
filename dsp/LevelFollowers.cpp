#include "dsp/LevelFollowers.h"

#include "dsp/Double2.h"
#include "dsp/OnePole.h"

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

namespace
{
    /** One channel's followers held in registers over a block. */
    struct ChannelFollowers
    {
        float peak, fall;
        double meanSquare;
        float coefficient;

        void step (float x) noexcept
        {
            const float magnitude = std::abs (x);
            peak = magnitude > peak ? magnitude : peak * fall;
            if (peak < tinyLevel)
                peak = 0.0f;
            const double square = static_cast<double> (x) * x;
            meanSquare += coefficient * (square - meanSquare);
        }
    };
}

void LevelFollowers::pushBlock (int leftFollower, const float* left, const float* right, int n) noexcept
{
    const auto l = static_cast<size_t> (leftFollower), r = l + 1;
#if VELT_DOUBLE2_SSE2
    // Both channels side by side: the peaks in the low two float lanes, the mean squares in a
    // Double2; each lane does what ChannelFollowers::step does.
    const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 tiny = _mm_set1_ps (tinyLevel);
    const __m128 fall = _mm_setr_ps (peaks[l].fall, peaks[r].fall, 1.0f, 1.0f);
    __m128 peak = _mm_setr_ps (peaks[l].level, peaks[r].level, 0.0f, 0.0f);
    const Double2 coefficient (static_cast<double> (meanSquares[l].coefficient), static_cast<double> (meanSquares[r].coefficient));
    Double2 meanSquare (meanSquares[l].value, meanSquares[r].value);
    for (int i = 0; i < n; ++i)
    {
        const __m128 x = _mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i));
        const __m128 magnitude = _mm_and_ps (x, absMask);
        const __m128 rising = _mm_cmpgt_ps (magnitude, peak);
        peak = _mm_or_ps (_mm_and_ps (rising, magnitude), _mm_andnot_ps (rising, _mm_mul_ps (peak, fall)));
        peak = _mm_andnot_ps (_mm_cmplt_ps (peak, tiny), peak);

        const Double2 wide (_mm_cvtps_pd (x));
        meanSquare += coefficient * (wide * wide - meanSquare);
    }
    alignas (16) float levels[4];
    _mm_store_ps (levels, peak);
    peaks[l].level = levels[0];
    peaks[r].level = levels[1];
    meanSquares[l].value = meanSquare.left();
    meanSquares[r].value = meanSquare.right();
#else
    ChannelFollowers a { peaks[l].level, peaks[l].fall, meanSquares[l].value, meanSquares[l].coefficient };
    ChannelFollowers b { peaks[r].level, peaks[r].fall, meanSquares[r].value, meanSquares[r].coefficient };
    for (int i = 0; i < n; ++i)
    {
        a.step (left[i]);
        b.step (right[i]);
    }
    peaks[l].level = a.peak;
    peaks[r].level = b.peak;
    meanSquares[l].value = a.meanSquare;
    meanSquares[r].value = b.meanSquare;
#endif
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
