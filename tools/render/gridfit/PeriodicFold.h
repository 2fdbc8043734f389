#pragma once

#include "tools/render/gridfit/Periodicity.h"

#include <vector>

/** Folds the signal modulo a whole number of samples and averages the periods: what repeats
    exactly survives, anything else averages down towards its power over the number of periods.
    The period must be a power of two (every grid period at the usual rates is); fewer than two
    whole periods tell nothing and score 0 dB. */
Periodicity foldPeriodicity (const std::vector<float>& signal, int period);
