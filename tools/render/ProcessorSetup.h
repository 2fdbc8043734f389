#pragma once

#include "plugin/PluginProcessor.h"
#include "tools/render/RenderOptions.h"

#include <vector>

/** Gives every processor the saved state, preset and values, as a host would,
    running the message loop once for all of them after the preset and again after the values. */
juce::Result applySettings (const std::vector<OrvaleVeltraneProcessor*>& processors, const ProcessorSettings& settings);
