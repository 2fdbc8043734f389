#pragma once

#include "dsp/Biquad.h"
#include "dsp/FastPaths.h"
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
#if VELTRANE_FAST_PATHS
        const Double2 y = b0 * x + s.s1;
        s.s1 = b1 * x - a1 * y + s.s2;
        s.s2 = b2 * x - a2 * y;
        return y;
#else
        // Each channel through the one-channel section on its own.
        const BiquadCoefficients c { b0.left(), b1.left(), b2.left(), a1.left(), a2.left() };
        BiquadState left { s.s1.left(), s.s2.left() }, right { s.s1.right(), s.s2.right() };
        const Double2 y (left.process (c, x.left()), right.process (c, x.right()));
        s.s1 = Double2 (left.s1, right.s1);
        s.s2 = Double2 (left.s2, right.s2);
        return y;
#endif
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
