/*
 * Feeds synthetic spectral lines of known phase to a coherence tracker and checks the share of a
 * cut it grants them. A fixture places one line on 375 Hz, a helper then records one complex value
 * per analysis and closes that analysis, and the tests read the share back. The cases vary the
 * frequency, the number of analyses and the phase scatter, while the magnitude stays at 0.3.
 */
#include "dsp/GridLineCoherence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double hopSeconds = 1024.0 / 44100.0;
constexpr int history = 48;
// 375 Hz at 44.1 kHz: 8.707 cycles per hop, so its phase moves on by 0.707 of a cycle.
constexpr double harmonicHz = 375.0;

/** Records `count` analyses of a line at `frequency`, with up to `scatter` radians of random
    phase on top of its own. */
void feedLine (velt::GridLineCoherence& coherence, double frequency, int count, double scatter = 0.0)
{
    // The fixed seed gives every call the same jitter. The phase also restarts at 0.4 on each
    // call.
    std::mt19937 random (3);
    std::uniform_real_distribution<double> jitter (-scatter, scatter);
    for (int m = 0; m < count; ++m)
    {
        const auto value = std::polar (0.3, 0.4 + twoPi * frequency * hopSeconds * m + jitter (random));
        coherence.record (0, static_cast<float> (value.real()), static_cast<float> (value.imag()));
        coherence.finishAnalysis (1);
    }
}

/** One line placed on the harmonic. */
struct OneLine
{
    OneLine()
    {
        coherence.prepare (1);
        coherence.setHistoryLength (history);
        coherence.place (0, harmonicHz, hopSeconds);
    }

    velt::GridLineCoherence coherence;
};
} // namespace

TEST (GridLineCoherence, CutShareFollowsHowSteadilyTheLineKeptThePeriodicPhase)
{
    struct Case
    {
        const char* name;
        double frequency;
        int analyses;
        double scatter;
        // Both bounds are inclusive, so 0 and 0 demand a share of exactly zero. At 1.5 Hz off, 48
        // hops last 1.11 s and the phase drifts by about 1.7 cycles. A scatter of 3.2 just exceeds
        // pi, so the phases cover the whole circle.
        float lowest, highest;
    } cases[] = {
        { "periodic line, history full", harmonicHz, 2 * history, 0.0, 0.999f, 1.0f },
        { "periodic line under a little noise", harmonicHz, 2 * history, 0.5, 0.999f, 1.0f },
        { "periodic line for a tenth of the history", harmonicHz, history / 10, 0.0, 0.0f, 0.0f },
        { "periodic line for half the history", harmonicHz, history / 2, 0.0, 0.3f, 0.6f },
        { "1.5 Hz beside the harmonic", harmonicHz + 1.5, 2 * history, 0.0, 0.0f, 0.0f },
        { "scattered phase", harmonicHz, 2 * history, 3.2, 0.0f, 0.0f },
    };
    for (const Case& c : cases)
    {
        OneLine line;
        feedLine (line.coherence, c.frequency, c.analyses, c.scatter);
        const float share = line.coherence.cutShare (0);
        EXPECT_GE (share, c.lowest) << c.name;
        EXPECT_LE (share, c.highest) << c.name;
    }
}

TEST (GridLineCoherence, PlacingALineAgainForgetsItsHistory)
{
    OneLine line;
    feedLine (line.coherence, harmonicHz, history);
    ASSERT_GT (line.coherence.cutShare (0), 0.99f);
    // The same frequency is placed again, so only the reset can bring the share to zero.
    line.coherence.place (0, harmonicHz, hopSeconds);
    EXPECT_EQ (line.coherence.cutShare (0), 0.0f);
    feedLine (line.coherence, harmonicHz, history / 10);
    EXPECT_EQ (line.coherence.cutShare (0), 0.0f);
}
