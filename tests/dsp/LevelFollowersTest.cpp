#include "dsp/LevelFollowers.h"
#include "MeterTestSignals.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
constexpr double rate = 48000.0;

enum class Side { input, output };

void push (velt::LevelFollowers& levels, Side side, float left, float right)
{
    if (side == Side::input)
        levels.pushInput (left, right);
    else
        levels.pushOutput (left, right);
}

std::array<float, 2> peakDb (const velt::LevelFollowers& levels, Side side)
{
    return side == Side::input ? levels.getInputPeakDb() : levels.getOutputPeakDb();
}

std::array<float, 2> rmsDb (const velt::LevelFollowers& levels, Side side)
{
    return side == Side::input ? levels.getInputRmsDb() : levels.getOutputRmsDb();
}

void pushFullScaleSineLeft (velt::LevelFollowers& levels, Side side, double seconds)
{
    for (int64_t n = 0; n < meter_test::samplesFor (seconds, rate); ++n)
        push (levels, side, meter_test::sine (997.0, rate, n, 1.0), 0.0f);
}

void pushSilence (velt::LevelFollowers& levels, Side side, double seconds)
{
    for (int64_t n = 0; n < meter_test::samplesFor (seconds, rate); ++n)
        push (levels, side, 0.0f, 0.0f);
}
} // namespace

TEST (LevelFollowers, FullScaleSineReadsZeroPeakAndHalfPowerRmsOnItsOwnChannelOnly)
{
    for (Side side : { Side::input, Side::output })
    {
        velt::LevelFollowers levels;
        levels.prepare (rate);
        pushFullScaleSineLeft (levels, side, 4.0);

        EXPECT_NEAR (peakDb (levels, side)[0], 0.0f, 0.01f);
        EXPECT_NEAR (rmsDb (levels, side)[0], -3.01f, 0.05f);

        EXPECT_EQ (peakDb (levels, side)[1], -140.0f);
        EXPECT_EQ (rmsDb (levels, side)[1], -200.0f);

        const Side other = side == Side::input ? Side::output : Side::input;
        EXPECT_EQ (peakDb (levels, other)[0], -140.0f);
        EXPECT_EQ (rmsDb (levels, other)[0], -200.0f);
    }
}

TEST (LevelFollowers, PeakFallsTwentyDecibelsPerSecondAfterTheInputStops)
{
    velt::LevelFollowers levels;
    levels.prepare (rate);
    pushFullScaleSineLeft (levels, Side::input, 0.5);
    const float held = levels.getInputPeakDb()[0];

    const std::pair<double, float> afterSeconds[] = { { 0.5, -10.0f }, { 1.0, -20.0f }, { 2.0, -40.0f } };
    double elapsed = 0.0;
    for (auto [seconds, expectedFall] : afterSeconds)
    {
        pushSilence (levels, Side::input, seconds - elapsed);
        elapsed = seconds;
        EXPECT_NEAR (levels.getInputPeakDb()[0] - held, expectedFall, 0.05f) << seconds << " s";
    }
}

TEST (LevelFollowers, LongSilenceAndClearReadTheFloors)
{
    velt::LevelFollowers levels;
    levels.prepare (rate);
    pushFullScaleSineLeft (levels, Side::output, 0.5);
    pushSilence (levels, Side::output, 8.0);
    EXPECT_EQ (levels.getOutputPeakDb()[0], -140.0f);

    pushFullScaleSineLeft (levels, Side::output, 0.5);
    levels.clear();
    EXPECT_EQ (levels.getOutputPeakDb()[0], -140.0f);
    EXPECT_EQ (levels.getOutputRmsDb()[0], -200.0f);
}
