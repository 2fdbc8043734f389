#pragma once

#include <vector>

/** Test material shared by the benchmarks and the engine's equivalence test. */
struct StereoMaterial
{
    std::vector<float> left, right;
};

/** Eight seconds at 48 kHz of music-like material (chords, bass, kick, hats, sibilant bursts,
    a noise bed) carrying, unless told otherwise, a steady comb on every harmonic of 375 Hz up
    to 20 kHz. */
StereoMaterial demoMaterial (bool withComb = true);

/** About a second of equal lines on every harmonic of f0 below the grid's band limit, with
    scattered phases, over white noise, the same on both channels. Whole periods of f0, so that
    it loops without a seam in the lines. */
StereoMaterial combOverNoise (double f0, double sampleRate);
