#pragma once

#include "dsp/FastPaths.h"

#include <algorithm>
#include <utility>

namespace velt
{
/** The k-th smallest (from 0) of n values, by splitting them around a median of three into
    the values below and the values above it, again and again. The splits write every value
    to both sides and advance only the side it belongs to, so they take no branch on the
    values: the bins of a spectrum come in an order no branch predictor can learn. The three
    buffers of n values are all overwritten. */
inline float kthSmallest (float* values, [[maybe_unused]] float* spareA, [[maybe_unused]] float* spareB, int n, int k) noexcept
{
#if ! VELTRANE_FAST_PATHS
    std::nth_element (values, values + k, values + n);
    return values[k];
#else
    while (n > 1)
    {
        const float a = values[0], b = values[n / 2], c = values[n - 1];
        const float pivot = std::max (std::min (a, b), std::min (std::max (a, b), c));
        int below = 0, above = 0;
        for (int i = 0; i < n; ++i)
        {
            const float x = values[i];
            spareA[below] = x;
            below += x < pivot ? 1 : 0;
            spareB[above] = x;
            above += x > pivot ? 1 : 0;
        }
        if (k < below)
        {
            std::swap (values, spareA);
            n = below;
        }
        else if (k >= n - above)
        {
            k -= n - above;
            std::swap (values, spareB);
            n = above;
        }
        else
        {
            return pivot;
        }
    }
    return values[0];
#endif
}
} // namespace velt
