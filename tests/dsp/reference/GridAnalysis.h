#pragma once

#include "tests/dsp/reference/Radix2Fft.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace velt::reference
{
/** The grid's view of the mid signal: a long Hann-windowed power spectrum, refreshed every
    eighth of its length, and how far a harmonic stands out of the spectrum around it. */
class GridAnalysis
{
public:
    /** 8192 points, or 16384 above 64 kHz. Allocates every buffer and clears the history. */
    void prepare (double sampleRate);

    void clear() noexcept;

    /** Appends one mid sample; returns true when it completed a hop and a new spectrum is ready. */
    bool push (float mid) noexcept;

    /** The last spectrum carried too little energy to compare anything with. */
    bool isSilent() const noexcept { return silent; }

    /** Peak power around the harmonic at `frequency` over the median of its neighbours, in dB,
        less a fixed allowance for picking the peak; none when the harmonic lies too close to
        0 Hz or to Nyquist for a neighbourhood on both sides. */
    std::optional<float> excessOverNeighbours (double frequency, double f0) noexcept;

    int getFftSize() const noexcept { return fftSize; }
    int getHop() const noexcept { return hop; }
    double getHopSeconds() const noexcept { return hopSeconds; }

private:
    void computeSpectrum() noexcept;
    void transformPairs() noexcept;
    int gatherNeighbours (int bin, int halfWidth) noexcept;
    double medianOfGathered (int count) noexcept;

    Radix2Fft fft;
    int32_t fftSize = 8192;
    int32_t hop = 1024;
    int32_t binCount = 4096;
    double binHz = 48000.0 / 8192.0;
    double hopSeconds = 1024.0 / 48000.0;
    std::vector<float> ring, window, re, im, power, scratch;
    // e^(-j 2 pi k / fftSize) below Nyquist, which split the half-length transform.
    std::vector<float> splitCos, splitSin;
    int32_t writePos = 0;
    int32_t hopCounter = 0;
    bool silent = true;
};
} // namespace velt::reference
