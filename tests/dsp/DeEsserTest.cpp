#include "dsp/DeEsser.h"
#include "FilterMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr float thresholdDb = -30.0f;
// A steady sine's detector envelope settles this far below the sine's peak.
constexpr double detectorBelowPeakDb = 0.4;
constexpr double probeAmplitude = 0.001;

velt::DeEsser preparedDeEsser (float freqHz, float depthDb, double sampleRate = rate)
{
    velt::DeEsser deEsser;
    deEsser.setParameters ({ true, thresholdDb, freqHz, depthDb });
    deEsser.prepare (sampleRate);
    return deEsser;
}

struct ProbeGains
{
    double highLeftDb, highRightDb, lowLeftDb;
};

/** A 7 kHz tone on the left drives the detector; faint 15 kHz and 200 Hz probes on both channels
    show what happens above and below the split. */
ProbeGains probeGains (velt::DeEsser& deEsser, double toneAmplitude, float amount)
{
    const auto second = static_cast<int> (rate);
    std::vector<float> left, right;
    for (int n = 0; n < 2 * second; ++n)
    {
        const double t = n / rate;
        const double probes = probeAmplitude * (std::sin (filter_test::twoPi * 15000.0 * t) + std::sin (filter_test::twoPi * 200.0 * t));
        auto l = static_cast<float> (toneAmplitude * std::sin (filter_test::twoPi * 7000.0 * t) + probes);
        auto r = static_cast<float> (probes);
        deEsser.process (l, r, amount);
        if (n >= second)
        {
            left.push_back (l);
            right.push_back (r);
        }
    }
    const auto gainDb = [] (const std::vector<float>& x, double f) { return filter_test::toDb (filter_test::toneAmplitude (x, f, rate) / probeAmplitude); };
    return { gainDb (left, 15000.0), gainDb (right, 15000.0), gainDb (left, 200.0) };
}

std::complex<double> response (const velt::BiquadCoefficients& c, double frequency, double sampleRate)
{
    const auto z1 = std::polar (1.0, -filter_test::twoPi * frequency / sampleRate);
    return (c.b0 + c.b1 * z1 + c.b2 * z1 * z1) / (1.0 + c.a1 * z1 + c.a2 * z1 * z1);
}

void expectSameDesign (const velt::BiquadCoefficients& a, const velt::BiquadCoefficients& b)
{
    EXPECT_EQ (a.b0, b.b0);
    EXPECT_EQ (a.b1, b.b1);
    EXPECT_EQ (a.b2, b.b2);
    EXPECT_EQ (a.a1, b.a1);
    EXPECT_EQ (a.a2, b.a2);
}
} // namespace

TEST (DeEsser, HighBandIsReducedByDepthTimesOverThresholdOverTenScaledByAmount)
{
    struct Case
    {
        float depthDb;
        double overDb;
        float amount;
        double expectedReductionDb;
    };
    const Case cases[] = {
        { 5.0f, 10.0, 1.0f, 5.0 },
        { 5.0f, 20.0, 1.0f, 5.0 },
        { 5.0f, 5.0, 1.0f, 2.5 },
        { 5.0f, -3.0, 1.0f, 0.0 },
        { 6.0f, 15.0, 0.5f, 6.0 },
    };
    for (const auto& c : cases)
    {
        auto deEsser = preparedDeEsser (7000.0f, c.depthDb);
        const double toneAmplitude = std::pow (10.0, (thresholdDb + c.overDb + detectorBelowPeakDb) / 20.0);
        const auto gains = probeGains (deEsser, toneAmplitude, c.amount);

        EXPECT_NEAR (deEsser.getReduction(), c.expectedReductionDb, 0.05) << c.overDb << " dB over";
        const double applied = c.amount * c.expectedReductionDb;
        EXPECT_NEAR (gains.highLeftDb, -applied, 0.05) << c.overDb << " dB over";
        EXPECT_NEAR (gains.highRightDb, -applied, 0.05) << c.overDb << " dB over";
        EXPECT_NEAR (gains.lowLeftDb, 0.0, 0.1) << c.overDb << " dB over";
    }
}

TEST (DeEsser, WithoutReductionTheSplitRecombinesToTheInput)
{
    auto deEsser = preparedDeEsser (4500.0f, 0.0f);
    for (float x : filter_test::noise (4096, 1.0f))
    {
        float left = x, right = 0.25f * x;
        deEsser.process (left, right, 1.0f);
        ASSERT_NEAR (left, x, 1e-6f);
        ASSERT_NEAR (right, 0.25f * x, 1e-6f);
    }
}

TEST (DeEsser, BandPassIsRedesignedOnlyWhenTheCentreMovesMoreThanHalfAHertzFromItsDesign)
{
    struct Case
    {
        std::vector<float> centres;
        float designedFor;
    };
    const Case cases[] = {
        { { 7000.4f }, 7000.0f },
        { { 7001.0f }, 7001.0f },
        { { 7000.4f, 7000.8f }, 7000.8f },
        { { 6999.6f, 7000.0f, 7000.4f }, 7000.0f },
    };
    for (const auto& c : cases)
    {
        auto deEsser = preparedDeEsser (7000.0f, 5.0f);
        for (float centre : c.centres)
            deEsser.setParameters ({ true, thresholdDb, centre, 5.0f });
        expectSameDesign (deEsser.getBandPass(), preparedDeEsser (c.designedFor, 5.0f).getBandPass());
    }
}

TEST (DeEsser, PreparingAgainRetunesTheBandPassForTheNewRate)
{
    auto deEsser = preparedDeEsser (7000.0f, 5.0f, 44100.0);
    deEsser.prepare (96000.0);
    const auto& bandPass = deEsser.getBandPass();
    for (double probe : { 3500.0, 7000.0, 14000.0 })
        EXPECT_NEAR (filter_test::toDb (std::abs (response (bandPass, probe, 96000.0))),
                     filter_test::bandPassDb (probe, 7000.0, 1.1, 96000.0), 1e-6)
            << probe << " Hz";
}
