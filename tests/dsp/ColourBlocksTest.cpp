#include "dsp/BaxandallEq.h"
#include "dsp/LowPass.h"
#include "dsp/TapeStage.h"
#include "dsp/TransformerStage.h"
#include "dsp/simd/Kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

std::vector<float> noise (uint32_t seed, size_t length, float level)
{
    std::vector<float> x (length);
    for (auto& v : x)
    {
        seed = seed * 1664525u + 1013904223u;
        v = level * (static_cast<float> (seed >> 8) / 8388608.0f - 1.0f);
    }
    return x;
}

/** Runs two copies of a stage, one sample by sample and one in runs of uneven length, and
    expects the very same floats. */
template <typename Stage, typename Configure>
void expectBlocksMatchSamples (Stage a, Stage b, Configure&& configureBoth)
{
    const size_t length = 20000;
    const auto left = noise (1, length, 0.9f), right = noise (2, length, 0.7f);
    const int runs[] = { 1, 64, 7, 33, 64, 2 };
    size_t position = 0;
    for (int round = 0; position < length; ++round)
    {
        configureBoth (a, b, round);
        const int n = static_cast<int> (std::min<size_t> (static_cast<size_t> (runs[round % 6]), length - position));
        std::vector<velt::Double2> pairs;
        for (int i = 0; i < n; ++i)
            pairs.emplace_back (left[position + static_cast<size_t> (i)], right[position + static_cast<size_t> (i)]);
        b.process (pairs.data(), n);
        for (int i = 0; i < n; ++i)
        {
            float l = left[position + static_cast<size_t> (i)], r = right[position + static_cast<size_t> (i)];
            a.process (l, r);
            ASSERT_EQ (l, pairs[static_cast<size_t> (i)].leftFloat()) << "sample " << position + static_cast<size_t> (i);
            ASSERT_EQ (r, pairs[static_cast<size_t> (i)].rightFloat()) << "sample " << position + static_cast<size_t> (i);
        }
        position += static_cast<size_t> (n);
    }
}
} // namespace

// Every stage on every kernel set: a run's states must carry over exactly however
// the samples are split into runs.
TEST (ColourBlocks, LowPassRunsMatchSampleBySample)
{
    for (const velt::simd::Kernels* kernels : velt::simd::runnableKernels())
        for (int slope : { 6, 12 })
        {
            SCOPED_TRACE (kernels->name);
            velt::LowPass a;
            a.prepare (rate, *kernels);
            a.setParameters ({ true, 9000.0f, slope });
            expectBlocksMatchSamples (a, a, [] (auto&, auto&, int) {});
        }
}

TEST (ColourBlocks, TransformerRunsMatchSampleBySample)
{
    for (const velt::simd::Kernels* kernels : velt::simd::runnableKernels())
        for (int type : { 0, 1, 2 })
        {
            SCOPED_TRACE (kernels->name);
            velt::TransformerStage a;
            a.prepare (rate, *kernels);
            a.setParameters ({ true, type, 80.0f });
            expectBlocksMatchSamples (a, a, [] (auto&, auto&, int) {});
        }
}

TEST (ColourBlocks, TapeRunsMatchSampleBySample)
{
    for (const velt::simd::Kernels* kernels : velt::simd::runnableKernels())
        for (bool speed30 : { false, true })
        {
            SCOPED_TRACE (kernels->name);
            velt::TapeStage a;
            a.prepare (rate, *kernels);
            // Full drive on loud noise, so that the high-band compressor works.
            a.setParameters ({ true, speed30, 100.0f });
            expectBlocksMatchSamples (a, a, [] (auto&, auto&, int) {});
        }
}

TEST (ColourBlocks, EqRunsMatchSampleBySampleAsGainsMoveThroughZero)
{
    for (const velt::simd::Kernels* kernels : velt::simd::runnableKernels())
    {
        SCOPED_TRACE (kernels->name);
        velt::BaxandallEq a;
        a.prepare (rate, *kernels);
        // Gains that sit at 0 dB, move away and come back, so that the shelves skipped at rest
        // and the ones still ringing out are both run.
        expectBlocksMatchSamples (a, a, [] (velt::BaxandallEq& x, velt::BaxandallEq& y, int round) {
            const float low = round < 40 ? 0.0f : (round < 200 ? 4.0f : 0.0f);
            const float high = round >= 20 && round < 100 ? -3.0f : 0.0f;
            x.setParameters ({ true, 120.0f, low, 9000.0f, high });
            y.setParameters ({ true, 120.0f, low, 9000.0f, high });
        });
    }
}
