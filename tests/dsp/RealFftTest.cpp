#include "dsp/Radix2Fft.h"
#include "dsp/RealFft.h"
#include "tests/dsp/SpectrumValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
std::vector<float> noise (int n, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    std::vector<float> x (static_cast<size_t> (n));
    for (auto& v : x)
        v = value (random);
    return x;
}

Spectrum complexSpectrum (const std::vector<float>& x)
{
    velt::Radix2Fft fft;
    fft.prepare (static_cast<int> (x.size()), velt::simd::kernelsForThisMachine());
    Spectrum s { x, std::vector<float> (x.size(), 0.0f) };
    fft.forward (s.re.data(), s.im.data());
    return s;
}

/** The half-length transform Z of x's values in pairs. */
Spectrum pairTransform (const velt::RealFft& fft, const std::vector<float>& x)
{
    const auto half = static_cast<size_t> (fft.getHalfSize());
    Spectrum z { std::vector<float> (half), std::vector<float> (half) };
    for (size_t m = 0; m < half; ++m)
    {
        z.re[m] = x[2 * m];
        z.im[m] = x[2 * m + 1];
    }
    fft.transformPairs (z.re.data(), z.im.data());
    return z;
}

/** Bins first..last of x's transform through fft; the other bins keep the value -1. */
Spectrum realSpectrum (const velt::RealFft& fft, const std::vector<float>& x, int first, int last)
{
    const Spectrum z = pairTransform (fft, x);
    Spectrum s { std::vector<float> (z.re.size(), -1.0f), std::vector<float> (z.re.size(), -1.0f) };
    fft.splitBins (z.re.data(), z.im.data(), first, last, s.re.data(), s.im.data());
    return s;
}
} // namespace

// Both are float transforms of the same sequence, each with its own roundings; they agree to
// a few float ulps of the spectrum's scale, with every kernel set this processor runs.
TEST (RealFft, GivesTheComplexTransformOfTheRealSequence)
{
    for (const velt::simd::Kernels* kernels : velt::simd::runnableKernels())
        for (int n : { 8, 16, 64, 1024, 8192, 16384 })
        {
            SCOPED_TRACE (testing::Message() << kernels->name << ", " << n << " points");
            velt::RealFft fft;
            fft.prepare (n, *kernels);
            ASSERT_EQ (fft.getSize(), n);
            const auto x = noise (n, static_cast<unsigned> (n));
            const Spectrum expected = complexSpectrum (x);
            const Spectrum got = realSpectrum (fft, x, 0, n / 2 - 1);

            float scale = 0.0f;
            for (size_t k = 0; k < got.re.size(); ++k)
                scale = std::max (scale, std::hypot (expected.re[k], expected.im[k]));
            const float tolerance = 5e-7f * scale;
            for (size_t k = 0; k < got.re.size(); ++k)
            {
                ASSERT_NEAR (got.re[k], expected.re[k], tolerance) << "bin " << k;
                ASSERT_NEAR (got.im[k], expected.im[k], tolerance) << "bin " << k;
            }
        }
}

// The split runs four bins to a register and the rest one by one: any range gives each bin
// it covers exactly what the whole range gives it, and writes no other; the split with powers
// gives the same bins and the power of each. Every kernel set splits the same Z into the same
// bins as the build's own path.
TEST (RealFft, AnyRangeOfBinsIsThatPartOfTheWhole)
{
    const auto x = noise (64, 3);
    velt::RealFft buildPath;
    buildPath.prepare (64, *velt::simd::runnableKernels().front());
    const Spectrum z = pairTransform (buildPath, x);
    Spectrum ownWhole { std::vector<float> (32), std::vector<float> (32) };
    buildPath.splitBins (z.re.data(), z.im.data(), 0, 31, ownWhole.re.data(), ownWhole.im.data());
    for (const velt::simd::Kernels* kernels : velt::simd::runnableKernels())
    {
        SCOPED_TRACE (kernels->name);
        velt::RealFft fft;
        fft.prepare (64, *kernels);
        Spectrum whole { std::vector<float> (32), std::vector<float> (32) };
        fft.splitBins (z.re.data(), z.im.data(), 0, 31, whole.re.data(), whole.im.data());
        EXPECT_EQ (whole.re, ownWhole.re);
        EXPECT_EQ (whole.im, ownWhole.im);
        const std::pair<int, int> ranges[] = { { 0, 0 }, { 1, 1 }, { 1, 4 }, { 3, 9 }, { 5, 31 }, { 28, 31 }, { 31, 31 } };
        for (auto [first, last] : ranges)
        {
            Spectrum part { std::vector<float> (32, -1.0f), std::vector<float> (32, -1.0f) };
            fft.splitBins (z.re.data(), z.im.data(), first, last, part.re.data(), part.im.data());
            Spectrum powered { std::vector<float> (32, -1.0f), std::vector<float> (32, -1.0f) };
            std::vector<float> power (32, -1.0f);
            fft.splitBinsAndPowers (z.re.data(), z.im.data(), first, last, powered.re.data(), powered.im.data(), power.data());
            for (int k = 0; k < 32; ++k)
            {
                const auto i = static_cast<size_t> (k);
                const bool inside = k >= first && k <= last;
                EXPECT_EQ (part.re[i], inside ? whole.re[i] : -1.0f) << first << ".." << last << ", bin " << k;
                EXPECT_EQ (part.im[i], inside ? whole.im[i] : -1.0f) << first << ".." << last << ", bin " << k;
                EXPECT_EQ (powered.re[i], part.re[i]) << first << ".." << last << ", bin " << k;
                EXPECT_EQ (powered.im[i], part.im[i]) << first << ".." << last << ", bin " << k;
                const float expectedPower = whole.re[i] * whole.re[i] + whole.im[i] * whole.im[i];
                EXPECT_FLOAT_EQ (power[i], inside ? expectedPower : -1.0f) << first << ".." << last << ", bin " << k;
            }
        }
    }
}

// Pairs written straight to their bit-reversed places transform into the same Z, bit for bit.
TEST (RealFft, ReorderedPairsGiveTheSameTransform)
{
    for (int n : { 8, 64, 8192 })
    {
        SCOPED_TRACE (n);
        velt::RealFft fft;
        fft.prepare (n, velt::simd::kernelsForThisMachine());
        const auto x = noise (n, 4);
        const Spectrum z = pairTransform (fft, x);
        const auto half = static_cast<size_t> (fft.getHalfSize());
        Spectrum reordered { std::vector<float> (half), std::vector<float> (half) };
        for (size_t m = 0; m < half; ++m)
        {
            const auto at = static_cast<size_t> (fft.pairPositions()[m]);
            reordered.re[at] = x[2 * m];
            reordered.im[at] = x[2 * m + 1];
        }
        fft.transformReorderedPairs (reordered.re.data(), reordered.im.data());
        EXPECT_EQ (reordered.re, z.re);
        EXPECT_EQ (reordered.im, z.im);
    }
}
