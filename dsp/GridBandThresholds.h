#pragma once

namespace velt::gridBand
{
/** A resting band starts filtering once its cut passes this. */
inline constexpr float activationCutDb = 0.001f;
/** Below the activation level, so that a band settling near it does not toggle every sample. */
inline constexpr float deactivationCutDb = 0.0005f;
/** A section is redesigned once the gain it should have moved this far from its design. */
inline constexpr float redesignStepDb = 0.1f;
/** Bands from here up count towards the high-frequency cut the total cap limits. */
inline constexpr double highBandHz = 4000.0;
} // namespace velt::gridBand
