#pragma once

#include <vector>

namespace velt
{
struct BiasedSaturator;
struct ColumnGroup;
struct Double2;
struct GridRunLanes;
struct RealSplit;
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
    /** Every pass of `count` complex transforms of `size` values whose values stand in
        bit-reversed order, in place, from Radix2Fft's twiddle tables (see fftPasses). */
    void (*bitReversedPasses) (float* re, float* im, int count, int size, const float* cosTable, const float* sinTable) noexcept;
    /** Windows and transforms one group of ColumnwiseFft's columns (see ColumnGroup). */
    void (*transformColumnGroup) (const ColumnGroup& group) noexcept;
    /** Splits a half-length complex transform into a real sequence's bins (see RealSplit). */
    void (*splitBins) (const RealSplit& split) noexcept;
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
