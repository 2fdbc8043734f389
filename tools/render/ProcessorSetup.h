#pragma once

#include "plugin/PluginProcessor.h"
#include "tools/render/CommandLine.h"

#include <vector>

/** Gives every processor the request's saved state, preset and --set values, as a host would,
    running the message loop once for all of them after the preset and again after the values. */
juce::Result applySettings (const std::vector<OrvaleVeltraneProcessor*>& processors, const RenderRequest& request);
