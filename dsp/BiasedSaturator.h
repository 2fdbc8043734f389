#pragma once

#include "dsp/PairTanh.h"
#include "dsp/simd/Double2.h"

#include <algorithm>
#include <cmath>

namespace velt
{
/** tanh saturation with a bias, offset so that silence stays silent and scaled so that the slope
    at zero is one: drive adds harmonics without raising the small-signal level. */
struct BiasedSaturator
{
    float driveGain = 1.0f;
    double bias = 0.0;
    double tanhBias = 0.0;
    double normaliser = 1.0;
    // The same four values in both lanes, for the stereo form.
    Double2 driveGainPair { 1.0 }, biasPair, tanhBiasPair, normaliserPair { 1.0 };

    void configure (float drivePercent, double maxDriveDb, double newBias) noexcept
    {
        driveGain = static_cast<float> (std::pow (10.0, drivePercent * 0.01 * maxDriveDb / 20.0));
        bias = newBias;
        tanhBias = std::tanh (bias);
        const double coshBias = std::cosh (bias);
        normaliser = coshBias * coshBias / std::max (double (driveGain), 0.001);
        driveGainPair = Double2 (static_cast<double> (driveGain));
        biasPair = Double2 (bias);
        tanhBiasPair = Double2 (tanhBias);
        normaliserPair = Double2 (normaliser);
    }

    float process (double x) const noexcept
    {
        return static_cast<float> ((std::tanh (driveGain * x + bias) - tanhBias) * normaliser);
    }

    /** Both channels; each lane is what process gives for its channel to within float rounding. */
    Double2 process (Double2 x) const noexcept
    {
        const Double2 driven = driveGainPair * x + biasPair;
        const Double2 shaped = pairTanh (driven);
        return ((shaped - tanhBiasPair) * normaliserPair).roundedToFloat();
    }
};
} // namespace velt
