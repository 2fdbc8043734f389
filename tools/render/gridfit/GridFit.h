#pragma once

#include "tools/render/gridfit/GridExcess.h"
#include "tools/render/gridfit/Periodicity.h"

#include <optional>
#include <vector>

/** How well one of the grid's fundamentals fits a file. */
struct GridCandidate
{
    /** Index of the fundamental in the grid's table, as the gridF0 parameter counts. */
    int index = 0;
    double f0Hz = 0.0;
    /** fs / f0 in samples; folded when it is a whole number, else measured in the spectrum. */
    double periodSamples = 0.0;
    bool folded = false;
    Periodicity periodicity;
    GridExcess excess;
    bool fits = false;
};

struct GridFit
{
    std::vector<GridCandidate> candidates;
    /** The index of the fundamental to render with; none when no grid fits. */
    std::optional<int> chosen;
};

/** Scores the mid signal of a file (its middle minute, when longer) for each grid fundamental
    and chooses one. */
GridFit fitGrid (const std::vector<float>& mid, double sampleRate);
