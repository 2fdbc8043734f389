#pragma once

#include "bench/StereoMaterial.h"
#include "dsp/EngineParameters.h"

#include <functional>
#include <string>
#include <vector>

/** One block of a case: its length, its settings, and the rate the engine is prepared for
    before it, as a host does when it changes rate (0: no prepare). */
struct CaseBlock
{
    int length = 512;
    velt::EngineParameters settings;
    double prepareRate = 0.0;
};

/** Material, the rate the engine starts at, and the blocks that cover the material. */
struct EngineCase
{
    std::string name;
    StereoMaterial material;
    double sampleRate = 48000.0;
    std::vector<CaseBlock> blocks;
};

/** Every case the shipped engine and its plain build are compared on, each built when asked
    for, as its material takes a while. */
std::vector<std::function<EngineCase()>> engineCases();
