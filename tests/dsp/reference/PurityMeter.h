#pragma once

#include "tests/dsp/reference/Radix2Fft.h"

#include <cstdint>
#include <vector>

namespace velt::reference
{
/** Share of the energy the chain removes above 2 kHz that lies on the grid's harmonics, in
    percent, smoothed over successive analyses of the removed signal. */
class PurityMeter
{
public:
    /** Allocates the FFT tables and buffers. */
    void prepare (double sampleRate);

    /** One removed-signal sample; gridF0 is the grid's current fundamental in Hz. */
    void push (float removed, double gridF0) noexcept;

    void clear() noexcept;

    float getPurity() const noexcept { return purity; }

private:
    void analyse() noexcept;
    double harmonicEnergy (int lo, int hi, double binHz) const noexcept;
    double binEnergy (int bin) const noexcept;

    Radix2Fft fft;
    std::vector<float> window, ring, re, im;
    double sampleRate = 48000.0;
    float f0 = 344.53125f;
    int32_t writePos = 0;
    int32_t hopCounter = 0;
    float purity = 0.0f;
};
} // namespace velt::reference
