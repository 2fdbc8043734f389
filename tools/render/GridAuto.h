#pragma once

#include "tools/render/gridfit/GridFit.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Reads a whole file, of any format the renderer decodes, and scores its mid (the mean of the
    first two channels) for every grid fundamental; the sample rate read goes to `sampleRate`. */
juce::Result fitGridToFile (const juce::File& file, GridFit& fit, double& sampleRate);

/** Sets gridF0 to the chosen fundamental; leaves it alone when no grid fits. */
void applyGridFit (juce::AudioProcessorValueTreeState& tree, const GridFit& fit);

/** One line per fundamental with its score, and one with the choice. */
juce::String describeGridFit (const GridFit& fit);

/** The choice alone, as a few words. */
juce::String describeGridChoice (const GridFit& fit);

/** Every fundamental's scores as a JSON list, for "gridScores". */
juce::var gridScoresJson (const GridFit& fit);

/** The chosen fundamental in Hz, or null when none fits, for "gridChosen". */
juce::var gridChosenJson (const GridFit& fit);
