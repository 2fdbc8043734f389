#include "dsp/CombVoice.h"

#include <algorithm>
#include <cmath>

namespace velt
{
void CombVoice::runFold (const float* left, const float* right, float* takeLeft, float* takeRight, int n) noexcept
{
    const auto samples = static_cast<size_t> (tableSize);
    const size_t mask = samples - 1;
    for (int i = 0; i < n; ++i)
    {
        const size_t slot = static_cast<size_t> (position + i) & mask;
        fold[slot] += left[i];
        fold[samples + slot] += right[i];
    }
    synthesiseFold (takeLeft, takeRight, n);
}

void CombVoice::synthesiseFold (float* takeLeft, float* takeRight, int n) noexcept
{
    const auto samples = static_cast<size_t> (tableSize);
    const size_t mask = samples - 1;
    for (int i = 0; i < n; ++i)
    {
        const float glide = glideAt (i);
        const size_t slot = static_cast<size_t> (position + i) & mask;
        takeLeft[i] = periodFrom[slot] + glide * periodStep[slot];
        takeRight[i] = periodFrom[samples + slot] + glide * periodStep[samples + slot];
    }
}

namespace
{
    /** The four points of the table around a position between them, and the cubic Lagrange
        weights by which a value there is read from them or spread onto them. */
    struct Taps
    {
        size_t first;
        float weight[4];
    };

    Taps tapsAt (double point, size_t mask) noexcept
    {
        const double below = std::floor (point);
        const auto t = static_cast<float> (point - below);
        const float tm1 = t - 1.0f, tm2 = t - 2.0f, tp1 = t + 1.0f;
        return { (static_cast<size_t> (below) - 1) & mask,
                 { -t * tm1 * tm2 / 6.0f, tp1 * tm1 * tm2 / 2.0f, -tp1 * t * tm2 / 2.0f, tp1 * t * tm1 / 6.0f } };
    }
}

// Summing, each sample is also spread onto the fold at its four points.
template <bool summing>
void CombVoice::interpolate (const float* left, const float* right, float* takeLeft, float* takeRight, int n) noexcept
{
    const auto points = static_cast<size_t> (tableSize);
    const size_t mask = points - 1;
    const double size = static_cast<double> (tableSize);
    for (int i = 0; i < n; ++i)
    {
        const float glide = glideAt (i);
        const Taps taps = tapsAt (point, mask);
        float take[2] = { 0.0f, 0.0f };
        // The four points lie in a row but where they wrap round the table's end.
        const bool inARow = taps.first + 3 <= mask;
        for (size_t c = 0; c < 2; ++c)
        {
            const size_t channel = c * points;
            float* const foldOf = fold.data() + channel;
            const float* const from = periodFrom.data() + channel;
            const float* const step = periodStep.data() + channel;
            for (size_t j = 0; j < 4; ++j)
            {
                const size_t slot = inARow ? taps.first + j : (taps.first + j) & mask;
                if constexpr (summing)
                    foldOf[slot] += taps.weight[j] * (c == 0 ? left[i] : right[i]);
                take[c] += taps.weight[j] * (from[slot] + glide * step[slot]);
            }
        }
        takeLeft[i] = take[0];
        takeRight[i] = take[1];
        point += pointsPerSample;
        if (point >= size)
            point -= size;
    }
}

template void CombVoice::interpolate<true> (const float*, const float*, float*, float*, int) noexcept;
template void CombVoice::interpolate<false> (const float*, const float*, float*, float*, int) noexcept;

/** Both channels' folds as one complex sequence, the left as its real part and the right as
    its imaginary part; their two spectra part again from the transform's bins k and N - k. */
void CombVoice::transformFold (float* real, float* imaginary) noexcept
{
    const auto samples = static_cast<size_t> (tableSize);
    std::copy_n (fold.begin(), samples, workRe.begin());
    std::copy_n (fold.begin() + static_cast<std::ptrdiff_t> (samples), samples, workIm.begin());
    std::fill_n (fold.begin(), 2 * samples, 0.0f);
    foldTransformFor (tableSize)->forward (workRe.data(), workIm.data());

    const float toAmplitude = 2.0f / static_cast<float> (hop);
    const auto lines = static_cast<size_t> (count);
    for (size_t k = 0; k < lines; ++k)
    {
        const size_t bin = static_cast<size_t> (firstHarmonic) + k, mirror = samples - bin;
        const float zr = workRe[bin], zi = workIm[bin], mr = workRe[mirror], mi = workIm[mirror];
        real[k] = 0.5f * (zr + mr) * toAmplitude;
        imaginary[k] = 0.5f * (zi - mi) * toAmplitude;
        real[lines + k] = 0.5f * (zi + mi) * toAmplitude;
        imaginary[lines + k] = 0.5f * (mr - zr) * toAmplitude;
    }
}

/** One period of both channels' lines: the lines as a spectrum whose bins k and N - k hold
    each channel's line and its conjugate, the left in the real and the right in the imaginary
    part, through the inverse transform (the forward one of the conjugate, conjugated). */
void CombVoice::periodFromLines (const float* real, const float* imaginary, float* left, float* right) noexcept
{
    const auto samples = static_cast<size_t> (tableSize);
    std::fill_n (workRe.begin(), samples, 0.0f);
    std::fill_n (workIm.begin(), samples, 0.0f);
    const auto lines = static_cast<size_t> (count);
    for (size_t k = 0; k < lines; ++k)
    {
        const size_t bin = static_cast<size_t> (firstHarmonic) + k, mirror = samples - bin;
        const float lr = real[k], li = imaginary[k], rr = real[lines + k], ri = imaginary[lines + k];
        workRe[bin] = 0.5f * (lr - ri);
        workIm[bin] = -0.5f * (li + rr);
        workRe[mirror] = 0.5f * (lr + ri);
        workIm[mirror] = -0.5f * (rr - li);
    }
    foldTransformFor (tableSize)->forward (workRe.data(), workIm.data());
    for (size_t i = 0; i < samples; ++i)
    {
        left[i] = workRe[i];
        right[i] = -workIm[i];
    }
}
} // namespace velt
