#include "dsp/GridDetector.h"

#include <algorithm>

namespace velt
{
void GridDetector::prepare (double sampleRate, const simd::Kernels& kernels)
{
    analysis.prepare (sampleRate, kernels);
    coherence.prepare (maxBands);
    bandCount = 0;
}

void GridDetector::clear() noexcept
{
    analysis.clear();
    coherence.clear();
}

void GridDetector::placeBands (double f0, int firstHarmonic, int count) noexcept
{
    // Before preparation there is nowhere to keep a line.
    bandCount = std::clamp (count, 0, coherence.capacity());
    coherence.setHistoryLength (historyFor (f0));
    for (int k = 0; k < bandCount; ++k)
    {
        const double frequency = (firstHarmonic + k) * f0;
        bins[static_cast<size_t> (k)] = analysis.binOf (frequency);
        coherence.place (k, frequency, analysis.getHopSeconds());
    }
}

// About a second of analyses: a held partial 1.5 Hz beside a harmonic drifts by more than a
// whole cycle over it, while a line that is truly periodic fills the history in that time.
// On the dense comb of the lowest fundamental many more partials come that close, and a
// longer history still tells their drift from a fixed phase.
int GridDetector::historyFor (double f0) noexcept
{
    return f0 < 200.0 ? 64 : 48;
}

bool GridDetector::push (const float* mid, int n) noexcept
{
    if (! analysis.push (mid, n))
        return false;
    followLines();
    return true;
}

void GridDetector::followLines() noexcept
{
    for (int k = 0; k < bandCount; ++k)
    {
        const int bin = bins[static_cast<size_t> (k)];
        if (analysis.hasNeighbourhood (bin))
            coherence.record (k, analysis.realAt (bin), analysis.imaginaryAt (bin));
    }
    coherence.finishAnalysis (bandCount);
}
} // namespace velt
