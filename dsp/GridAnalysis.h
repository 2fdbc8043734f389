#pragma once

#include "dsp/ColumnwiseFft.h"
#include "dsp/RealFft.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace velt
{
/** The grid's view of the mid signal: a long Hann-windowed power spectrum, refreshed every
    eighth of its length, and how far a harmonic stands out of the spectrum around it. */
class GridAnalysis
{
public:
    /** 8192 points, or 16384 above 64 kHz. Allocates every buffer and clears the history. */
    void prepare (double sampleRate, const simd::Kernels& kernels);

    void clear() noexcept;

    /** Appends one mid sample; returns true when it completed a hop and a new spectrum is ready. */
    bool push (float mid) noexcept { return push (&mid, 1); }

    /** Appends n mid samples, no more than samplesToNextSpectrum(); returns true when the last
        of them completed a hop and a new spectrum is ready. */
    bool push (const float* mid, int n) noexcept;

    /** How many samples are still to come before the next spectrum, the sample completing it
        included; at least one. */
    int samplesToNextSpectrum() const noexcept { return hop - hopCounter; }

    /** The last spectrum carried too little energy to compare anything with. */
    bool isSilent() const noexcept { return silent; }

    /** Peak power around the harmonic at `frequency` over the median of its neighbours, in dB,
        less a fixed allowance for picking the peak; none when the harmonic lies too close to
        0 Hz or to Nyquist for a neighbourhood on both sides. */
    std::optional<float> excessOverNeighbours (double frequency, double f0) noexcept;

    /** The bin nearest `frequency`. */
    int binOf (double frequency) const noexcept;
    /** Whether a harmonic on `bin` has a neighbourhood on both sides. */
    bool hasNeighbourhood (int bin) const noexcept;
    /** The last spectrum's complex value on `bin`, 0 <= bin < getFftSize() / 2. */
    float realAt (int bin) const noexcept { return spectrumRe[static_cast<size_t> (bin)]; }
    float imaginaryAt (int bin) const noexcept { return spectrumIm[static_cast<size_t> (bin)]; }

    int getFftSize() const noexcept { return fftSize; }
    int getHop() const noexcept { return hop; }
    double getHopSeconds() const noexcept { return hopSeconds; }

private:
    void transformColumns (int group) noexcept;
    void computeSpectrum() noexcept;
    int gatherNeighbours (int bin, int halfWidth) noexcept;
    double medianOfGathered (int count) noexcept;
    std::optional<double> medianBySorting (int count) noexcept;
    double medianBySelection (int count) noexcept;

    // The transform runs column by column as the hop's samples arrive; the real transform
    // splits its result into the bins.
    ColumnwiseFft columns;
    RealFft fft;
    int32_t fftSize = 8192;
    int32_t hop = 1024;
    int32_t binCount = 4096;
    double binHz = 48000.0 / 8192.0;
    double hopSeconds = 1024.0 / 48000.0;
    // The window and the ring of fftSize samples; the half-length transform of the windowed
    // samples in pairs, then the bins below Nyquist and their power.
    std::vector<float> ring, window, re, im, spectrumRe, spectrumIm, power, scratch;
    // Where the median's sort or selection works, so that the gathered values stay as they are.
    std::vector<float> selection, spareBelow, spareAbove;
    int32_t writePos = 0;
    int32_t hopCounter = 0;
    bool silent = true;
};
} // namespace velt
