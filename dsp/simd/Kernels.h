#pragma once

#include <vector>

namespace velt
{
struct BiasedSaturator;
struct Double2;
struct GridRunLanes;
}

namespace velt::colourFilters
{
struct SectionRun;
struct TapeHighBand;
}

namespace velt::loudnessLanes
{
struct FourChannels;
}

namespace velt::simd
{
/** The engine's hot loops for one processor level. The engine picks one set when it prepares
    and hands it to the parts it prepares, so a kernel is chosen once, never per block or sample.
    A wider x86 level joins as another set of the same shape. */
struct Kernels
{
    const char* name;
    /** One radix-2 pass of half-length `half` over `size` complex values in place, with the
        pass's twiddles cos and sin (2 pi k / (2 half)) for k below half. */
    void (*butterflyPass) (float* re, float* im, int size, int half, const float* cosines, const float* sines) noexcept;
    /** Moves the cuts and filters one run through the grid's band cascade. */
    void (*filterGridRun) (const GridRunLanes& run) noexcept;
    /** Saturates n samples held as double pairs in place, for the colour stages. */
    void (*saturatePairs) (const BiasedSaturator& saturator, Double2* samples, int n) noexcept;
    /** Filters n pairs through sections in series, for the colour stages. */
    void (*filterPairSections) (const colourFilters::SectionRun& run, Double2* samples, int n) noexcept;
    /** Moves n saturated pairs through the tape's treble. */
    void (*shapeTapeHighBand) (colourFilters::TapeHighBand& band, Double2* samples, int n) noexcept;
    /** K-weights two stereo meters' channels side by side over n samples. */
    void (*weighLoudness) (loudnessLanes::FourChannels& run, int n) noexcept;
};

/** The widest set this processor runs. It asks the processor, so it belongs in a prepare. */
const Kernels& kernelsForThisMachine() noexcept;

/** Every set of this build that this processor runs, the build's own path first. Allocates. */
std::vector<const Kernels*> runnableKernels();
} // namespace velt::simd
