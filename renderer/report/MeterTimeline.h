#pragma once

#include "dsp/MeterSnapshot.h"

#include <juce_core/juce_core.h>

#include <vector>

/** The meters a processor published, read at every whole second of input with the level the
    grid's subtraction took out over that second, together with the largest band cut of any block
    and the readings after the last block. Blocks are expected to end on every whole second, and
    the last one at or past the length. */
class MeterTimeline
{
public:
    struct Moment
    {
        int seconds;
        velt::MeterValues meters;
        /** dBFS over the whole second; -140 when the subtraction took out nothing. */
        float subtractedDb;
    };

    MeterTimeline (double sampleRate, juce::int64 lengthInSamples);

    /** Takes the readings after a block that ended at the given input position. */
    void afterBlock (const velt::MeterSnapshot& snapshot, juce::int64 end);

    const std::vector<Moment>& getMoments() const { return moments; }
    float getLargestCutDb() const { return largestCutDb; }
    const velt::MeterValues& getLastMeters() const { return last; }

private:
    juce::int64 second, length;
    juce::int64 previousEnd = 0;
    /** What the subtraction took out since the last whole second, as power times samples. */
    double subtractedEnergy = 0.0;
    std::vector<Moment> moments;
    velt::MeterValues last;
    float largestCutDb = 0.0f;
};

/** The cuts of the bands in use. */
std::vector<float> bandCuts (const velt::MeterValues& meters);

/** How far the grid's subtraction lowers each band in use. */
std::vector<float> bandSubtractions (const velt::MeterValues& meters);
