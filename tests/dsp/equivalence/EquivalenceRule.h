#pragma once

/** How far the shipped engine may come out from its plain build: far below what a listener
    hears or a meter shows, and far above what reordered float roundings add up to. */
namespace equivalence
{
/** Every band's cut and the high-frequency cuts, at the end of every block. */
inline constexpr float cutDb = 0.05f;
/** The peak, mean-square and loudness readings. */
inline constexpr float meterDb = 0.01f;
/** The purity and restore readings. */
inline constexpr float meterPercent = 0.05f;
/** The output sample by sample: -90 dBFS. */
inline constexpr float peakSampleDifference = 3.2e-5f;
/** The energy of the output's difference under the output's own, over a whole case. */
inline constexpr double residualBelowSignalDb = 110.0;
} // namespace equivalence
