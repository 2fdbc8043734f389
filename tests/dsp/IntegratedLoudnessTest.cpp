#include "tools/render/IntegratedLoudness.h"
#include "MeterTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace
{
struct Section
{
    double seconds;
    double peakDbfs;
};

double integratedLoudnessOf (std::initializer_list<Section> sections, double rate = 48000.0)
{
    velt::IntegratedLoudness meter (rate);
    int64_t n = 0;
    for (const auto& section : sections)
    {
        const double amplitude = std::pow (10.0, section.peakDbfs / 20.0);
        for (const int64_t end = n + meter_test::samplesFor (section.seconds, rate); n < end; ++n)
        {
            const float s = meter_test::sine (1000.0, rate, n, amplitude);
            meter.push (s, s);
        }
    }
    return meter.getLoudness();
}
} // namespace

TEST (IntegratedLoudness, SteadySineAtMinusTwentyDbfsReadsMinusTwentyLufs)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        EXPECT_NEAR (integratedLoudnessOf ({ { 10.0, -20.0 } }, rate), -20.0, 0.05) << rate << " Hz";
}

TEST (IntegratedLoudness, GatesDropQuietSections)
{
    struct Case
    {
        const char* what;
        Section loud, quiet;
        double expectedLufs;
    };
    const Case cases[] = {
        { "below the absolute gate", { 10.0, -20.0 }, { 30.0, -80.0 }, -20.0 },
        { "20 LU below, under the relative gate", { 10.0, -20.0 }, { 10.0, -40.0 }, -20.0 },
        // Above both gates, the quieter half counts: the mean energy of -20 and -25 LUFS.
        { "5 LU below, above both gates", { 10.0, -20.0 }, { 10.0, -25.0 }, -20.0 + 10.0 * std::log10 ((1.0 + std::pow (10.0, -0.5)) / 2.0) },
    };
    // The three blocks that straddle the change pass the gates and pull the result down a little.
    for (const auto& c : cases)
        EXPECT_NEAR (integratedLoudnessOf ({ c.loud, c.quiet }), c.expectedLufs, 0.1) << c.what;
}

TEST (IntegratedLoudness, SilenceAndTooShortInputReadTheFloor)
{
    EXPECT_EQ (integratedLoudnessOf ({ { 5.0, -200.0 } }), -120.0);
    EXPECT_EQ (integratedLoudnessOf ({ { 0.35, -20.0 } }), -120.0) << "no complete 400 ms block";
}
