#pragma once

#include <array>

namespace velt
{
/** Sample-peak and mean-square followers of the input and the output, left and right.
    The followers run per sample; the dB readings are meant to be taken once per block. */
class LevelFollowers
{
public:
    void prepare (double sampleRate) noexcept;

    void pushInput (float left, float right) noexcept;
    void pushOutput (float left, float right) noexcept;

    /** n samples in a row of both sides: the same as pushing them one by one. */
    void push (const float* inputLeft, const float* inputRight, const float* outputLeft, const float* outputRight, int n) noexcept;

    void clear() noexcept;

    /** dBFS, left then right; -140 when the peak is at or below 1e-7. */
    std::array<float, 2> getInputPeakDb() const noexcept;
    std::array<float, 2> getOutputPeakDb() const noexcept;

    /** dB of the 300 ms mean square, left then right; -200 when it is at or below 1e-20. */
    std::array<float, 2> getInputRmsDb() const noexcept;
    std::array<float, 2> getOutputRmsDb() const noexcept;

private:
    struct PeakFollower
    {
        float level = 0.0f;
        float fall = 1.0f;
    };

    struct MeanSquareFollower
    {
        double value = 0.0;
        float coefficient = 1.0f;
    };

    enum Follower { inputLeft, inputRight, outputLeft, outputRight, followerCount };

    template <bool input, bool output>
    void pushSides (const float* inputLeft, const float* inputRight, const float* outputLeft, const float* outputRight, int n) noexcept;
    std::array<float, 2> peakDb (int leftFollower) const noexcept;
    std::array<float, 2> rmsDb (int leftFollower) const noexcept;

    std::array<PeakFollower, followerCount> peaks;
    std::array<MeanSquareFollower, followerCount> meanSquares;
};
} // namespace velt
