/*
 * Follows four channels, input and output left and right, each with a peak that jumps up at once
 * and falls 20 dB per second, and a mean square smoothed over 0.3 s. Each push goes through
 * pushSides, which loads the stored state, runs the samples and writes the state back. The dB
 * readings only convert that state and change nothing. prepare must come first, because it sets
 * the fall and the smoothing; with the default fall of 1 a peak would just hold.
 */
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

    // The share of the gap to the newest square that a mean square closes per sample. At 48000 Hz,
    // 0.3 s is 14400 samples and the share about 0.0000694; a rate of 0 gives 1, so the value then
    // equals the latest square.
    float meanSquareCoefficient (double sampleRate) noexcept
    {
        const double samples = meanSquareSeconds * sampleRate;
        return samples > 0.0 ? static_cast<float> (1.0 - std::exp (-1.0 / samples)) : 1.0f;
    }

    // The reading has no jump at the limit, since 1e-7 is itself -140 dB, and log10 never sees 0.
    float peakToDb (float peak) noexcept
    {
        return peak > 1e-7f ? static_cast<float> (20.0 * std::log10 (peak)) : -140.0f;
    }

    // A mean square is already a power, hence 10 rather than 20 times the logarithm; 1e-20 lands
    // on the -200 floor.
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
    // A run of one sample; the null pointers are not read, because the false template flag puts 0
    // in their lanes.
    pushSides<true, false> (&left, &right, nullptr, nullptr, 1);
}

void LevelFollowers::pushOutput (float left, float right) noexcept
{
    pushSides<false, true> (nullptr, nullptr, &left, &right, 1);
}

void LevelFollowers::push (const float* inputLeft, const float* inputRight, const float* outputLeft, const float* outputRight, int n) noexcept
{
    pushSides<true, true> (inputLeft, inputRight, outputLeft, outputRight, n);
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

// Every follower side by side: the peaks in the lanes of a Float4, in Follower order, the mean
// squares of each side in a Double2; each lane follows its channel alone. A side left out reads
// silence with a fall of 1, and its mean squares stay untouched, so it keeps what it held: a
// stored peak is 0 or above the tiny level.
template <bool input, bool output>
void LevelFollowers::pushSides (const float* inputL, const float* inputR, const float* outputL, const float* outputR, int n) noexcept
{
    const auto fallOf = [this] (bool pushed, Follower f) noexcept { return pushed ? peaks[f].fall : 1.0f; };
    const auto coefficient = [this] (Follower l, Follower r) noexcept {
        return Double2 (static_cast<double> (meanSquares[l].coefficient), static_cast<double> (meanSquares[r].coefficient));
    };
    const Float4 zero (0.0f), tiny (tinyLevel);
    const Float4 fall (fallOf (input, inputLeft), fallOf (input, inputRight), fallOf (output, outputLeft), fallOf (output, outputRight));
    Float4 peak (peaks[inputLeft].level, peaks[inputRight].level, peaks[outputLeft].level, peaks[outputRight].level);
    const Double2 inputCoefficient = coefficient (inputLeft, inputRight), outputCoefficient = coefficient (outputLeft, outputRight);
    Double2 inputMeanSquare (meanSquares[inputLeft].value, meanSquares[inputRight].value);
    Double2 outputMeanSquare (meanSquares[outputLeft].value, meanSquares[outputRight].value);
    for (int i = 0; i < n; ++i)
    {
        const Float4 x (input ? inputL[i] : 0.0f, input ? inputR[i] : 0.0f, output ? outputL[i] : 0.0f, output ? outputR[i] : 0.0f);
        const Float4 magnitude = x.abs();
        peak = Float4::select (magnitude > peak, magnitude, peak * fall);
        // Multiplying by fall alone would carry a silent channel through ever smaller levels, so
        // anything below tinyLevel becomes exactly 0.
        peak = Float4::select (peak < tiny, zero, peak);

        if constexpr (input)
        {
            const Double2 wide = Double2::widened (x);
            inputMeanSquare += inputCoefficient * (wide * wide - inputMeanSquare);
        }
        if constexpr (output)
        {
            // The output channels sit in the upper two lanes, so they are brought down to where
            // widened takes its pair.
            const Double2 wide = Double2::widened (Float4::highPairs (x, x));
            outputMeanSquare += outputCoefficient * (wide * wide - outputMeanSquare);
        }
    }
    // The Follower values double as lane numbers, so their order must match the order in which x
    // and peak are built.
    for (Follower f : { inputLeft, inputRight, outputLeft, outputRight })
        peaks[f].level = peak.lane (f);
    meanSquares[inputLeft].value = inputMeanSquare.left();
    meanSquares[inputRight].value = inputMeanSquare.right();
    meanSquares[outputLeft].value = outputMeanSquare.left();
    meanSquares[outputRight].value = outputMeanSquare.right();
}

// Relies on the right follower standing directly after its left one in Follower: outputLeft is 2,
// so entries 2 and 3 are read.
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
