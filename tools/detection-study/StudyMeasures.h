#pragma once

#include "dsp/EngineParameters.h"
#include "tools/render/DemoMaterial.h"
#include "tools/detection-study/StudyMaterial.h"

#include <vector>

namespace study
{
/** The material through the engine with the grid on in the given mode and every colour stage
    and the de-esser off, block by block as a host would run it; lined up with the input. */
StereoMaterial processed (const StereoMaterial& input, const GridCase& grid, velt::GridDetection mode);

/** Energy of output minus input against the input's, in dB. */
double residualDb (const StereoMaterial& input, const StereoMaterial& output);

/** For each harmonic below the band limit, how far the output's line lies below the input's,
    in dB, from the mid of both over the settled part. */
std::vector<double> lineReductionsDb (const StereoMaterial& input, const StereoMaterial& output, const GridCase& grid);
/** Seconds from the moment a periodic artifact at rmsDbfs joins the demo track until the
    grid's mean band cut has first reached half and nine tenths of where it ends. */
struct Reaction
{
    double half = 0.0, most = 0.0;
};
Reaction reactionToArtifact (const GridCase& grid, velt::GridDetection mode, double rmsDbfs);
} // namespace study
