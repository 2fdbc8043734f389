#include "dsp/ColumnwiseFft.h"
#include "dsp/GridAnalysis.h"
#include "dsp/RealFft.h"
#include "tests/dsp/SpectrumValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;

/** A line over noise, long enough for the first frames to start in the silence before it. */
std::vector<float> lineOverNoise (size_t length, double sampleRate)
{
    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (-0.05f, 0.05f);
    std::vector<float> x (length);
    for (size_t t = 0; t < length; ++t)
        x[t] = static_cast<float> (0.3 * std::sin (twoPi * 1234.5 * static_cast<double> (t) / sampleRate)) + noise (random);
    return x;
}

/** The analysis's window over the frame of fftSize samples ending at `end`, zeros before the
    signal starts, and the transform of all of it at once. */
class TransformAtOnce
{
public:
    TransformAtOnce (int size, const velt::simd::Kernels& kernels) : n (size)
    {
        columns.prepare (n, kernels);
        real.prepare (n, kernels);
        window.resize (static_cast<size_t> (n));
        for (int i = 0; i < n; ++i)
            window[static_cast<size_t> (i)] = static_cast<float> (0.5 - 0.5 * std::cos (twoPi * i / (n - 1)));
    }

    /** Through the same columns and rows, all columns in one go. */
    Spectrum byColumns (const std::vector<float>& signal, size_t end)
    {
        const auto frame = frameEndingAt (signal, end);
        const int stride = columns.getRowLength();
        for (int g = 0; g < columns.getGroupCount(); ++g)
        {
            const float* values[velt::ColumnwiseFft::rows];
            const float* windows[velt::ColumnwiseFft::rows];
            for (int r = 0; r < velt::ColumnwiseFft::rows; ++r)
            {
                const auto at = static_cast<size_t> (r * stride);
                values[r] = frame.data() + at;
                windows[r] = window.data() + at;
            }
            columns.transformGroup (g, values, windows);
        }
        Spectrum z = halfSized();
        columns.finish (z.re.data(), z.im.data());
        return split (z);
    }

    /** Through the whole half-length transform. */
    Spectrum whole (const std::vector<float>& signal, size_t end)
    {
        const auto frame = frameEndingAt (signal, end);
        Spectrum z = halfSized();
        for (size_t m = 0; m < z.re.size(); ++m)
        {
            z.re[m] = frame[2 * m] * window[2 * m];
            z.im[m] = frame[2 * m + 1] * window[2 * m + 1];
        }
        real.transformPairs (z.re.data(), z.im.data());
        return split (z);
    }

private:
    std::vector<float> frameEndingAt (const std::vector<float>& signal, size_t end) const
    {
        std::vector<float> frame (static_cast<size_t> (n), 0.0f);
        for (size_t i = 0; i < frame.size(); ++i)
            if (end + i >= frame.size())
                frame[i] = signal[end + i - frame.size()];
        return frame;
    }

    Spectrum halfSized() const { return { std::vector<float> (static_cast<size_t> (n / 2)), std::vector<float> (static_cast<size_t> (n / 2)) }; }

    Spectrum split (const Spectrum& z) const
    {
        Spectrum x = halfSized();
        real.splitBins (z.re.data(), z.im.data(), 0, n / 2 - 1, x.re.data(), x.im.data());
        return x;
    }

    int n;
    velt::ColumnwiseFft columns;
    velt::RealFft real;
    std::vector<float> window;
};

} // namespace

// The analysis transforms its columns while the hop's samples arrive; whatever the blocks the
// samples come in, and wherever in a block the hop completes, every spectrum is the one the
// same transform gives over the whole frame at once, and the whole half-length transform's
// within float rounding, on every kernel set.
TEST (GridAnalysis, SpectrumSpreadOverTheHopIsTheFramesTransformAtOnce)
{
    for (const velt::simd::Kernels* kernels : velt::simd::runnableKernels())
    {
        for (double rate : { 48000.0, 96000.0 })
        {
            SCOPED_TRACE (kernels->name);
            velt::GridAnalysis analysis;
            analysis.prepare (rate, *kernels);
            const int n = analysis.getFftSize();
            TransformAtOnce atOnce (n, *kernels);
            const auto signal = lineOverNoise (static_cast<size_t> (2 * n), rate);

            for (int block : { 1, 7, 32, 1000, 1023, 1025, 4096 })
            {
                analysis.clear();
                int hops = 0;
                for (size_t start = 0; start < signal.size(); start += static_cast<size_t> (block))
                    for (size_t t = start, end = std::min (signal.size(), start + static_cast<size_t> (block)); t < end;)
                    {
                        const auto piece = std::min (end - t, static_cast<size_t> (analysis.samplesToNextSpectrum()));
                        t += piece;
                        if (! analysis.push (signal.data() + t - piece, static_cast<int> (piece)))
                            continue;
                        ++hops;
                        const Spectrum exact = atOnce.byColumns (signal, t), whole = atOnce.whole (signal, t);
                        const float tolerance = 2e-6f * largestMagnitude (whole);
                        for (int k = 0; k < n / 2; ++k)
                        {
                            const auto bin = static_cast<size_t> (k);
                            ASSERT_EQ (analysis.realAt (k), exact.re[bin]) << rate << " Hz, blocks of " << block << ", sample " << t << ", bin " << k;
                            ASSERT_EQ (analysis.imaginaryAt (k), exact.im[bin]) << rate << " Hz, blocks of " << block << ", sample " << t << ", bin " << k;
                            ASSERT_NEAR (analysis.realAt (k), whole.re[bin], tolerance) << rate << " Hz, bin " << k;
                            ASSERT_NEAR (analysis.imaginaryAt (k), whole.im[bin], tolerance) << rate << " Hz, bin " << k;
                        }
                    }
                EXPECT_EQ (hops, 2 * n / analysis.getHop()) << rate << " Hz, blocks of " << block;
            }
        }
    }
}
