#pragma once

#include "dsp/Double2.h"
#include "dsp/PairTanh.h"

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

    void configure (float drivePercent, double maxDriveDb, double newBias) noexcept
    {
        driveGain = static_cast<float> (std::pow (10.0, drivePercent * 0.01 * maxDriveDb / 20.0));
        bias = newBias;
        tanhBias = std::tanh (bias);
        const double coshBias = std::cosh (bias);
        normaliser = coshBias * coshBias / std::max (double (driveGain), 0.001);
    }

    float process (double x) const noexcept
    {
        return static_cast<float> ((std::tanh (driveGain * x + bias) - tanhBias) * normaliser);
    }

    /** Both channels; each lane is what process gives for its channel to within float rounding. */
    Double2 process (Double2 x) const noexcept
    {
        const Double2 driven = static_cast<double> (driveGain) * x + Double2 (bias);
        const Double2 shaped = pairTanh (driven);
        return ((shaped - Double2 (tanhBias)) * Double2 (normaliser)).roundedToFloat();
    }
};
} // namespace velt
