#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

/** A complex spectrum as the transforms under test leave it: real and imaginary parts apart. */
struct Spectrum
{
    std::vector<float> re, im;
};

/** The largest bin magnitude, the scale a tolerance for float rounding is taken from. */
inline float largestMagnitude (const Spectrum& s)
{
    float largest = 0.0f;
    for (size_t k = 0; k < s.re.size(); ++k)
        largest = std::max (largest, std::hypot (s.re[k], s.im[k]));
    return largest;
}
