#pragma once

#include "dsp/MeterSnapshot.h"

#include <juce_core/juce_core.h>

#include <vector>

/** The meters a processor published, read at every whole second of input, together with the
    largest band cut of any block and the readings after the last block. */
class MeterTimeline
{
public:
    struct Moment
    {
        int seconds;
        velt::MeterValues meters;
    };

    MeterTimeline (double sampleRate, juce::int64 lengthInSamples);

    /** Takes the readings after a block that ended at the given input position. */
    void afterBlock (const velt::MeterSnapshot& snapshot, juce::int64 end);

    const std::vector<Moment>& getMoments() const { return moments; }
    float getLargestCutDb() const { return largestCutDb; }
    const velt::MeterValues& getLastMeters() const { return last; }

private:
    juce::int64 second, length;
    std::vector<Moment> moments;
    velt::MeterValues last;
    float largestCutDb = 0.0f;
};

/** The cuts of the bands in use. */
std::vector<float> bandCuts (const velt::MeterValues& meters);
