#include "bench/LoopedEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int smallBlock = 32;
constexpr double settleSeconds = 3.0;
// Enough blocks that every analysis falls on the same block position many times over.
constexpr double measuredSeconds = 20.0;

/** Every block timed on its own: the longest one is what a host at small buffers has to
    leave room for, however cheap the blocks around it are. */
void longestBlock (benchmark::State& state, velt::EngineParameters settings, StereoMaterial material)
{
    LoopedEngine engine (settings, std::move (material), rate, smallBlock);
    engine.run (settleSeconds);

    std::vector<double> micros;
    micros.reserve (static_cast<size_t> (state.max_iterations));
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        engine.runBlock();
        micros.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());
    }

    const double blockMicros = 1e6 * smallBlock / rate;
    const double mean = std::accumulate (micros.begin(), micros.end(), 0.0) / static_cast<double> (micros.size());
    const auto rank = static_cast<std::ptrdiff_t> (0.999 * static_cast<double> (micros.size() - 1));
    std::nth_element (micros.begin(), micros.begin() + rank, micros.end());
    const double p999 = micros[static_cast<size_t> (rank)];
    const double longest = *std::max_element (micros.begin(), micros.end());
    state.counters["mean_us"] = mean;
    state.counters["p99.9_us"] = p999;
    state.counters["longest_us"] = longest;
    state.counters["p99.9_share"] = p999 / blockMicros;
    state.counters["longest_share"] = longest / blockMicros;
    state.counters["cutting_bands"] = engine.cuttingBands();
}

velt::EngineParameters defaultsOnGrid (int f0Index)
{
    velt::EngineParameters p;
    p.grid.f0Index = f0Index;
    return p;
}

velt::EngineParameters subtracting()
{
    velt::EngineParameters p;
    p.grid.subtract = true;
    return p;
}

const int blocksMeasured = static_cast<int> (measuredSeconds * rate / smallBlock);
} // namespace

BENCHMARK_CAPTURE (longestBlock, defaults_demo_32, velt::EngineParameters {}, demoMaterial (true))
    ->Iterations (blocksMeasured)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (longestBlock, defaults_subtracting_demo_32, subtracting(), demoMaterial (true))
    ->Iterations (blocksMeasured)
    ->Unit (benchmark::kMicrosecond);
// The lowest fundamental on a comb over every harmonic: every band the grid has is cutting.
BENCHMARK_CAPTURE (longestBlock, all_bands_cutting_32, defaultsOnGrid (2), combOverNoise (velt::kPresetF0[2], rate))
    ->Iterations (blocksMeasured)
    ->Unit (benchmark::kMicrosecond);
