#include "dsp/Radix2Fft.h"

#include "dsp/Float4.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace velt
{
void Radix2Fft::prepare (int n)
{
    const int target = n < 3 ? 2 : n;
    int length = 1;
    int bits = 0;
    while (length < target)
    {
        length *= 2;
        ++bits;
    }
    size = length;

    cosTable.resize (static_cast<size_t> (std::max (size - 1, 1)));
    sinTable.resize (cosTable.size());
    for (int half = 1; half < size; half *= 2)
    {
        const int stride = size / (2 * half);
        for (int k = 0; k < half; ++k)
        {
            const double angle = 2.0 * 3.14159265358979323846 * (k * stride) / size;
            cosTable[static_cast<size_t> (half - 1 + k)] = static_cast<float> (std::cos (angle));
            sinTable[static_cast<size_t> (half - 1 + k)] = static_cast<float> (std::sin (angle));
        }
    }

    bitReverse.resize (static_cast<size_t> (size));
    for (int i = 0; i < size; ++i)
    {
        int reversed = 0;
        for (int b = 0; b < bits; ++b)
            reversed |= ((i >> b) & 1) << (bits - 1 - b);
        bitReverse[static_cast<size_t> (i)] = reversed;
    }
}

void Radix2Fft::forward (float* re, float* im) const noexcept
{
    for (int i = 0; i < size; ++i)
    {
        const int j = bitReverse[static_cast<size_t> (i)];
        if (i < j)
        {
            std::swap (re[i], re[j]);
            std::swap (im[i], im[j]);
        }
    }

    for (int half = 1; half < size; half *= 2)
        butterflies (re, im, half);
}

void Radix2Fft::butterflies (float* re, float* im, int half) const noexcept
{
    const float* cosines = cosTable.data() + (half - 1);
    const float* sines = sinTable.data() + (half - 1);
    const int vectorEnd = half - half % 4;
    for (int start = 0; start < size; start += 2 * half)
    {
        float* reA = re + start;
        float* imA = im + start;
        float* reB = reA + half;
        float* imB = imA + half;
        for (int k = 0; k < vectorEnd; k += 4)
        {
            const Float4 c = Float4::load (cosines + k), w = Float4::load (sines + k);
            const Float4 rB = Float4::load (reB + k), iB = Float4::load (imB + k);
            const Float4 rA = Float4::load (reA + k), iA = Float4::load (imA + k);
            const Float4 tRe = rB * c + iB * w;
            const Float4 tIm = iB * c - rB * w;
            (rA - tRe).store (reB + k);
            (iA - tIm).store (imB + k);
            (rA + tRe).store (reA + k);
            (iA + tIm).store (imA + k);
        }
        for (int k = vectorEnd; k < half; ++k)
        {
            const float c = cosines[k], w = sines[k];
            const float tRe = reB[k] * c + imB[k] * w;
            const float tIm = imB[k] * c - reB[k] * w;
            reB[k] = reA[k] - tRe;
            imB[k] = imA[k] - tIm;
            reA[k] += tRe;
            imA[k] += tIm;
        }
    }
}
} // namespace velt
