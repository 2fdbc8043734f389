#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace velt::ringRuns
{
/** Copies n values of the ring from position from on, wrapping at its end; n at most its size. */
inline void read (const std::vector<float>& ring, int from, float* out, int n) noexcept
{
    const auto first = static_cast<std::ptrdiff_t> (from);
    const auto toEnd = std::min (static_cast<std::ptrdiff_t> (n), static_cast<std::ptrdiff_t> (ring.size()) - first);
    std::copy (ring.begin() + first, ring.begin() + first + toEnd, out);
    std::copy (ring.begin(), ring.begin() + (n - toEnd), out + toEnd);
}

/** Puts n values into the ring from position from on, wrapping at its end; n at most its size. */
inline void write (std::vector<float>& ring, int from, const float* in, int n) noexcept
{
    const auto first = static_cast<std::ptrdiff_t> (from);
    const auto toEnd = std::min (static_cast<std::ptrdiff_t> (n), static_cast<std::ptrdiff_t> (ring.size()) - first);
    std::copy (in, in + toEnd, ring.begin() + first);
    std::copy (in + toEnd, in + n, ring.begin());
}
} // namespace velt::ringRuns
