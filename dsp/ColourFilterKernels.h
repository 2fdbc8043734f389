#pragma once

#include "dsp/BiasedSaturator.h"
#include "dsp/Biquad.h"
#include "dsp/PairBiquad.h"
#include "dsp/simd/Target.h"

namespace velt::colourFilters
{
/** The most sections a run of sections takes in series. */
inline constexpr int maxSections = 3;

/** Sections that filter a run of pairs one after the other, each with its state, and the
    saturation that follows them if there is one. */
struct SectionRun
{
    const PairBiquad* sections;
    StereoBiquadState* states;
    int count;
    const BiasedSaturator* thenSaturate = nullptr;
};

/** The tape's treble: a band split at a fixed corner whose upper band a follower shared by both
    channels turns down as it grows loud, then the speed's treble shelf and the high pass. */
struct TapeHighBand
{
    PairBiquad shelf, highPass;
    StereoBiquadState shelfState, highPassState;
    Double2 splitCoefficient { 1.0 };
    Double2 split1, split2;
    float envelope = 0.0f, gain = 1.0f;
    float attack = 1.0f, release = 1.0f, gainCoefficient = 1.0f;
    float drivePercent = 0.0f;
};

/** Just under -30 dBFS, so that every high-band envelope below it is certain to read a loudness
    of 0, and so a gain target of 1, without taking the logarithm. */
inline constexpr float quietHighBand = 0.0316f;

/** The high band's gain target for an envelope at or above the quiet level, which the kernels
    below call out for, as a loud high band is rare. */
float loudHighBandTarget (float drivePercent, float envelope) noexcept;

/** n pairs through the run's sections in series, the last one's output rounded to float, the
    states held in registers over the run, and then through its saturation. */
void sections (const SectionRun& run, Double2* samples, int n) noexcept;

/** n saturated pairs through the tape's treble, each output rounded to float. */
void tapeHighBand (TapeHighBand& band, Double2* samples, int n) noexcept;

#if VELT_SIMD_X86_LEVELS
/** The same for processors with AVX2 and FMA: the recurrences fuse their products, which moves
    a sample by a float rounding at most, a saturation goes along with the sections two pairs at
    a time instead of in a pass of its own, and the follower chooses its coefficient without a
    branch. */
void sectionsFma (const SectionRun& run, Double2* samples, int n) noexcept;
void tapeHighBandFma (TapeHighBand& band, Double2* samples, int n) noexcept;
#endif
} // namespace velt::colourFilters
