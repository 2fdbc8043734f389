#pragma once

#include <algorithm>

namespace velt
{
/** The rate every stage is designed for: hosts below 8 kHz are treated as 8 kHz so that no
    corner frequency or time constant collapses. */
inline double engineSampleRate (double hostRate) noexcept
{
    return std::max (hostRate, 8000.0);
}
} // namespace velt
