#pragma once

#include "dsp/simd/Double2.h"

namespace velt
{
/** Normalised second-order section coefficients (a0 = 1). The defaults pass the signal unchanged. */
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

/** One channel's state of a transposed direct form II section, in double precision. */
struct BiquadState
{
    double s1 = 0.0, s2 = 0.0;

    double process (const BiquadCoefficients& c, double x) noexcept
    {
        const double y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;
        return y;
    }

    void clear() noexcept { s1 = s2 = 0.0; }
};

/** Both channels' states of one section that filters left and right alike; each lane computes
    what BiquadState computes for its channel. */
struct StereoBiquadState
{
    Double2 s1, s2;

    Double2 process (const BiquadCoefficients& c, Double2 x) noexcept
    {
        const Double2 y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;
        return y;
    }

    void clear() noexcept { s1 = s2 = Double2(); }
};

/** Audio EQ Cookbook designs. Every design limits its corner to 0.49 * fs and raises a corner
    below 10 Hz to 10 Hz, which is the rule all stages of the engine share. */
namespace cookbook
{
    double limitedCorner (double frequency, double sampleRate) noexcept;

    /** What a peaking design at a fixed corner and Q shares across gains, so that a section
        following a moving gain needs no trigonometry. */
    struct PeakingShape
    {
        double alpha = 0.0, cosW0 = 1.0;
    };

    PeakingShape peakingShape (double frequency, double q, double sampleRate) noexcept;
    BiquadCoefficients peaking (const PeakingShape& shape, double gainDb) noexcept;
    BiquadCoefficients peaking (double frequency, double q, double gainDb, double sampleRate) noexcept;
    BiquadCoefficients lowShelf (double frequency, double gainDb, double slope, double sampleRate) noexcept;
    BiquadCoefficients highShelf (double frequency, double gainDb, double slope, double sampleRate) noexcept;
    BiquadCoefficients lowPass (double frequency, double q, double sampleRate) noexcept;
    BiquadCoefficients highPass (double frequency, double q, double sampleRate) noexcept;
    /** Band pass with a constant 0 dB peak gain. */
    BiquadCoefficients bandPass (double frequency, double q, double sampleRate) noexcept;
}
} // namespace velt
