#include "dsp/ColumnwiseFft.h"
#include "dsp/RealFft.h"
#include "tests/dsp/SpectrumValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
std::vector<float> uniform (int n, unsigned seed, float low, float high)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (low, high);
    std::vector<float> x (static_cast<size_t> (n));
    for (auto& v : x)
        v = value (random);
    return x;
}

/** The transform of the windowed pairs through the whole half-length transform at once. */
Spectrum transformPairs (const std::vector<float>& x, const std::vector<float>& w)
{
    velt::RealFft fft;
    fft.prepare (static_cast<int> (x.size()), velt::simd::kernelsForThisMachine());
    Spectrum z { std::vector<float> (x.size() / 2), std::vector<float> (x.size() / 2) };
    for (size_t m = 0; m < z.re.size(); ++m)
    {
        z.re[m] = x[2 * m] * w[2 * m];
        z.im[m] = x[2 * m + 1] * w[2 * m + 1];
    }
    fft.transformPairs (z.re.data(), z.im.data());
    return z;
}

/** The same through the columns, taken in the given order of groups. */
Spectrum transformColumns (velt::ColumnwiseFft& fft, const std::vector<float>& x, const std::vector<float>& w,
                               const std::vector<int>& groups)
{
    const int stride = fft.getRowLength();
    for (int g : groups)
    {
        const float* values[velt::ColumnwiseFft::rows];
        const float* window[velt::ColumnwiseFft::rows];
        for (int r = 0; r < velt::ColumnwiseFft::rows; ++r)
        {
            const auto at = static_cast<size_t> (r * stride);
            values[r] = x.data() + at;
            window[r] = w.data() + at;
        }
        fft.transformGroup (g, values, window);
    }
    Spectrum z { std::vector<float> (x.size() / 2), std::vector<float> (x.size() / 2) };
    fft.finish (z.re.data(), z.im.data());
    return z;
}

} // namespace

// The groups run in a scattered order, unlike the one a sliding frame gives them, so that a
// group that leans on another one's result shows; the second frame through the same object shows any
// state the first one left behind. With every kernel set this processor runs.
TEST (ColumnwiseFft, IsTheHalfLengthTransformWithinFloatRoundingInAnyOrderOfGroups)
{
    for (const velt::simd::Kernels* kernels : velt::simd::runnableKernels())
        for (int n : { 128, 256, 8192, 16384 })
        {
            velt::ColumnwiseFft fft;
            fft.prepare (n, *kernels);
            ASSERT_EQ (fft.getGroupCount() * 16 * velt::ColumnwiseFft::rows, n);
            std::vector<int> groups (static_cast<size_t> (fft.getGroupCount()));
            for (int g = 0; g < fft.getGroupCount(); ++g)
                groups[static_cast<size_t> (g)] = (g * 5 + 3) % fft.getGroupCount();

            for (unsigned frame : { 1u, 2u })
            {
                const auto x = uniform (n, frame, -1.0f, 1.0f), w = uniform (n, frame + 10, 0.0f, 1.0f);
                const Spectrum expected = transformPairs (x, w);
                const Spectrum actual = transformColumns (fft, x, w, groups);
                const float tolerance = 2e-6f * largestMagnitude (expected);
                for (size_t k = 0; k < expected.re.size(); ++k)
                {
                    ASSERT_NEAR (actual.re[k], expected.re[k], tolerance)
                        << kernels->name << ", n " << n << ", frame " << frame << ", bin " << k;
                    ASSERT_NEAR (actual.im[k], expected.im[k], tolerance)
                        << kernels->name << ", n " << n << ", frame " << frame << ", bin " << k;
                }
            }
        }
}

// A group left out would keep the last frame's columns; one done twice would cost a spike.
TEST (ColumnwiseFft, TheLastRowsValuesCompleteEveryGroupOnceInOrder)
{
    for (int n : { 128, 8192, 16384 })
    {
        velt::ColumnwiseFft fft;
        fft.prepare (n, velt::simd::kernelsForThisMachine());
        std::vector<int> completed;
        for (int arrived = 1; arrived <= fft.getRowLength(); ++arrived)
            for (int group = fft.groupsCompletedBy (arrived - 1); group < fft.groupsCompletedBy (arrived); ++group)
                completed.push_back (group);
        ASSERT_EQ (static_cast<int> (completed.size()), fft.getGroupCount()) << n;
        for (int g = 0; g < fft.getGroupCount(); ++g)
            EXPECT_EQ (completed[static_cast<size_t> (g)], g) << n;
    }
}
