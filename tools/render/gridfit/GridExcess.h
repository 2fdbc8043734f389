#pragma once

#include <vector>

/** What the grid's own detection makes of a signal at one fundamental: every harmonic's excess
    over its neighbours, averaged over the analyses of the whole signal. */
struct GridExcess
{
    int harmonics = 0;
    /** Harmonics whose average excess passes the grid's default threshold, which the grid would cut. */
    int overThreshold = 0;
    double meanExcessDb = 0.0;
};

GridExcess measureGridExcess (const std::vector<float>& mid, double sampleRate, double f0);
