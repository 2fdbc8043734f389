#pragma once

#include <cmath>

namespace velt
{
/** Per-sample coefficient of a one-pole follower (value += c * (target - value)) with the time
    constant `seconds`; a non-positive time constant or rate makes the follower instant. */
inline double onePoleCoefficient (double seconds, double sampleRate) noexcept
{
    const double samples = seconds * sampleRate;
    return samples > 0.0 ? 1.0 - std::exp (-1.0 / samples) : 1.0;
}

inline float onePoleCoefficientFloat (double seconds, double sampleRate) noexcept
{
    return static_cast<float> (onePoleCoefficient (seconds, sampleRate));
}

/** Below this a follower decaying towards zero is zero: it would otherwise sink into denormals. */
inline constexpr float tinyLevel = 1e-20f;

inline float flushTiny (float value) noexcept
{
    return std::abs (value) < tinyLevel ? 0.0f : value;
}
} // namespace velt
