#include "dsp/ColourFilterKernels.h"

#include "dsp/OnePole.h"
#include "dsp/SaturationKernels.h"

#include <algorithm>
#include <cmath>

namespace velt::colourFilters
{
namespace
{
    constexpr double maxHighBandReductionDb = 2.0;

    /** The larger magnitude of the two lanes, as the high-band detector reads it. */
    float largestMagnitude (Double2 x) noexcept
    {
        return static_cast<float> (std::max (std::abs (x.left()), std::abs (x.right())));
    }

    /** 0 for a high-band envelope at or below -30 dBFS, 1 at or above -10 dBFS. */
    double highBandLoudness (float envelope) noexcept
    {
        if (envelope < quietHighBand)
            return 0.0;
        const double levelDb = envelope > 1e-7f ? 20.0 * std::log10 (envelope) + 30.0 : -110.0;
        return std::clamp (levelDb / 20.0, 0.0, 1.0);
    }

    void followHighBand (const TapeHighBand& band, float detected, float& envelope, float& gain) noexcept
    {
        const float coefficient = detected > envelope ? band.attack : band.release;
        envelope = flushTiny (envelope + coefficient * (detected - envelope));

        // A quiet high band reads a loudness of 0 and so a target of 1: the common case stays in
        // the sample loop, and only a loud one calls out.
        const float target = envelope < quietHighBand ? 1.0f : loudHighBandTarget (band.drivePercent, envelope);
        gain += band.gainCoefficient * (target - gain);
    }

    // The count as a constant, so that the states are copied into registers for the run.
    template <int count>
    void sectionsInSeries (const SectionRun& run, Double2* samples, int n) noexcept
    {
        PairBiquad sections[count];
        StereoBiquadState states[count];
        std::copy (run.sections, run.sections + count, sections);
        std::copy (run.states, run.states + count, states);
        for (int i = 0; i < n; ++i)
        {
            Double2 x = samples[i];
            for (int k = 0; k < count; ++k)
                x = sections[k].process (states[k], x);
            samples[i] = x.roundedToFloat();
        }
        std::copy (states, states + count, run.states);
    }
}

float loudHighBandTarget (float drivePercent, float envelope) noexcept
{
    const double loudness = highBandLoudness (envelope);
    const double reductionDb = maxHighBandReductionDb * (drivePercent * 0.01) * loudness;
    return loudness > 0.0 ? static_cast<float> (std::pow (10.0, -reductionDb / 20.0)) : 1.0f;
}

void sections (const SectionRun& run, Double2* samples, int n) noexcept
{
    static_assert (maxSections == 3);
    if (run.count == 1)
        sectionsInSeries<1> (run, samples, n);
    else if (run.count == 2)
        sectionsInSeries<2> (run, samples, n);
    else
        sectionsInSeries<3> (run, samples, n);
    if (run.thenSaturate != nullptr)
        saturation::pairs (*run.thenSaturate, samples, n);
}

void tapeHighBand (TapeHighBand& band, Double2* samples, int n) noexcept
{
    StereoBiquadState shelf = band.shelfState, dc = band.highPassState;
    Double2 low1 = band.split1, low2 = band.split2;
    float envelope = band.envelope, gain = band.gain;
    for (int i = 0; i < n; ++i)
    {
        const Double2 saturated = samples[i];
        low1 += band.splitCoefficient * (saturated - low1);
        low2 += band.splitCoefficient * (low1 - low2);
        const Double2 high = saturated - low2;
        followHighBand (band, largestMagnitude (high), envelope, gain);
        const Double2 recombined = low2 + static_cast<double> (gain) * high;
        samples[i] = band.highPass.process (dc, band.shelf.process (shelf, recombined)).roundedToFloat();
    }
    band.shelfState = shelf;
    band.highPassState = dc;
    band.split1 = low1;
    band.split2 = low2;
    band.envelope = envelope;
    band.gain = gain;
}
} // namespace velt::colourFilters
