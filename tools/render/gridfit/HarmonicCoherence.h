#pragma once

#include "tools/render/gridfit/Periodicity.h"

#include <vector>

/** The fold's test where the period is not a whole number of samples (a pattern made at one
    rate and resampled to another): the phase of every exact harmonic of f0, frame by frame.
    A repeating pattern keeps each harmonic's phase from frame to frame, so its frames add up
    coherently; anything else adds up only in power. Frames that do not fit twice score 0 dB. */
Periodicity harmonicCoherence (const std::vector<float>& signal, double sampleRate, double f0);
