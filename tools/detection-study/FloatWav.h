#pragma once

#include "tools/render/DemoMaterial.h"

#include <string>

namespace study
{
/** Writes material as a stereo 32-bit float WAV file, so that the renderer can take the
    study's material as its input; false when the file cannot be written. */
bool writeFloatWav (const std::string& path, const StereoMaterial& material, double sampleRate);
} // namespace study
