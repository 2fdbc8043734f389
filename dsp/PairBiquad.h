#pragma once

#include "dsp/Biquad.h"
#include "dsp/simd/Double2.h"

namespace velt
{
/** A section's coefficients, each already in both lanes, so that a stereo section multiplies
    by them directly instead of spreading a double over the register for every sample. Runs
    exactly what StereoBiquadState::process runs. */
struct PairBiquad
{
    Double2 b0 { 1.0 }, b1, b2, a1, a2;

    PairBiquad() noexcept = default;
    explicit PairBiquad (const BiquadCoefficients& c) noexcept : b0 (c.b0), b1 (c.b1), b2 (c.b2), a1 (c.a1), a2 (c.a2) {}

    Double2 process (StereoBiquadState& s, Double2 x) const noexcept
    {
        const Double2 y = b0 * x + s.s1;
        s.s1 = b1 * x - a1 * y + s.s2;
        s.s2 = b2 * x - a2 * y;
        return y;
    }
};

/** Whether a section at rest with these coefficients gives out what it takes in and stays at
    rest: b0 = 1, b1 = a1 and b2 = a2, as a shelf at 0 dB is designed. */
inline bool passesUnchanged (const BiquadCoefficients& c) noexcept
{
    return c.b0 == 1.0 && c.b1 == c.a1 && c.b2 == c.a2;
}

inline bool atRest (const StereoBiquadState& s) noexcept
{
    return s.s1.left() == 0.0 && s.s1.right() == 0.0 && s.s2.left() == 0.0 && s.s2.right() == 0.0;
}
} // namespace velt
