#pragma once

#include "dsp/simd/Double2.h"

namespace velt
{
/** One stereo sample through a stage that works on chunks of pairs, as a chunk of one. */
template <typename Stage>
void processSinglePair (Stage& stage, float& left, float& right) noexcept
{
    Double2 pair (left, right);
    stage.process (&pair, 1);
    left = pair.leftFloat();
    right = pair.rightFloat();
}
} // namespace velt
