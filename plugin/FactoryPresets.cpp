#include "plugin/FactoryPresets.h"

#include <cmath>

namespace velt
{
namespace
{
    float flag (bool on) { return on ? 1.0f : 0.0f; }
    bool isOn (float value) { return value > 0.5f; }
    constexpr float kExact = PresetSetting::kExact;

    // clang-format off
    const std::array<PresetSetting, 30> kSettings { {
        //  parameter            AI     Suno   Sibil. Analog  tolerance
        { "gridOn",           { 1,     1,     1,     0 },     kExact,
          [] (const EngineParameters& p) { return flag (p.grid.on); },
          [] (EngineParameters& p, float v) { p.grid.on = isOn (v); } },
        { "gridF0",           { 0,     0,     0,     0 },     kExact,
          [] (const EngineParameters& p) { return static_cast<float> (p.grid.f0Index); },
          [] (EngineParameters& p, float v) { p.grid.f0Index = static_cast<int32_t> (v); } },
        { "gridStart",        { 1,     1,     3,     1 },     0.01f,
          [] (const EngineParameters& p) { return p.grid.startHarmonic; },
          [] (EngineParameters& p, float v) { p.grid.startHarmonic = v; } },
        { "gridWidthMode",    { 0,     0,     0,     0 },     kExact,
          [] (const EngineParameters& p) { return flag (! p.grid.fixedBandwidth); },
          [] (EngineParameters& p, float v) { p.grid.fixedBandwidth = ! isOn (v); } },
        { "gridBandwidth",    { 10,    8,     6,     10 },    0.11f,
          [] (const EngineParameters& p) { return p.grid.bandwidthHz; },
          [] (EngineParameters& p, float v) { p.grid.bandwidthHz = v; } },
        { "gridQ",            { 40,    40,    40,    40 },    0.11f,
          [] (const EngineParameters& p) { return p.grid.q; },
          [] (EngineParameters& p, float v) { p.grid.q = v; } },
        { "gridThreshold",    { 4,     3,     8,     4 },     0.11f,
          [] (const EngineParameters& p) { return p.grid.thresholdDb; },
          [] (EngineParameters& p, float v) { p.grid.thresholdDb = v; } },
        { "gridMaxCut",       { 12,    18,    8,     12 },    0.11f,
          [] (const EngineParameters& p) { return p.grid.maxCutDb; },
          [] (EngineParameters& p, float v) { p.grid.maxCutDb = v; } },
        { "gridSpeed",        { 1,     1.2f,  0.8f,  1 },     0.011f,
          [] (const EngineParameters& p) { return p.grid.speed; },
          [] (EngineParameters& p, float v) { p.grid.speed = v; } },
        { "gridHold",         { 60,    45,    80,    60 },    1.01f,
          [] (const EngineParameters& p) { return p.grid.holdMs; },
          [] (EngineParameters& p, float v) { p.grid.holdMs = v; } },
        { "deEssOn",          { 1,     1,     1,     1 },     kExact,
          [] (const EngineParameters& p) { return flag (p.deEsser.on); },
          [] (EngineParameters& p, float v) { p.deEsser.on = isOn (v); } },
        { "deEssThreshold",   { -24,   -30,   -34,   -20 },   0.11f,
          [] (const EngineParameters& p) { return p.deEsser.thresholdDb; },
          [] (EngineParameters& p, float v) { p.deEsser.thresholdDb = v; } },
        { "deEssFreq",        { 7000,  7200,  6500,  7500 },  1.5f,
          [] (const EngineParameters& p) { return p.deEsser.freqHz; },
          [] (EngineParameters& p, float v) { p.deEsser.freqHz = v; } },
        { "deEssDepth",       { 5,     7,     11,    3 },     0.11f,
          [] (const EngineParameters& p) { return p.deEsser.depthDb; },
          [] (EngineParameters& p, float v) { p.deEsser.depthDb = v; } },
        { "lpfOn",            { 1,     1,     1,     0 },     kExact,
          [] (const EngineParameters& p) { return flag (p.lpfOn); },
          [] (EngineParameters& p, float v) { p.lpfOn = isOn (v); } },
        { "lpfFreq",          { 16000, 16500, 17000, 18000 }, 1.5f,
          [] (const EngineParameters& p) { return p.lpfFreq; },
          [] (EngineParameters& p, float v) { p.lpfFreq = v; } },
        { "lpfSlope",         { 1,     1,     0,     1 },     kExact,
          [] (const EngineParameters& p) { return flag (p.lpfSlope == 12); },
          [] (EngineParameters& p, float v) { p.lpfSlope = isOn (v) ? 12 : 6; } },
        { "transformerOn",    { 1,     1,     1,     1 },     kExact,
          [] (const EngineParameters& p) { return flag (p.transformer.on); },
          [] (EngineParameters& p, float v) { p.transformer.on = isOn (v); } },
        { "transformerType",  { 1,     0,     1,     1 },     kExact,
          [] (const EngineParameters& p) { return static_cast<float> (p.transformer.type); },
          [] (EngineParameters& p, float v) { p.transformer.type = static_cast<int32_t> (v); } },
        { "transformerDrive", { 25,    15,    10,    40 },    0.11f,
          [] (const EngineParameters& p) { return p.transformer.drivePercent; },
          [] (EngineParameters& p, float v) { p.transformer.drivePercent = v; } },
        { "tapeOn",           { 1,     0,     0,     1 },     kExact,
          [] (const EngineParameters& p) { return flag (p.tape.on); },
          [] (EngineParameters& p, float v) { p.tape.on = isOn (v); } },
        { "tapeSpeed",        { 0,     0,     0,     1 },     kExact,
          [] (const EngineParameters& p) { return flag (p.tape.speed30); },
          [] (EngineParameters& p, float v) { p.tape.speed30 = isOn (v); } },
        { "tapeDrive",        { 20,    0,     20,    35 },    0.11f,
          [] (const EngineParameters& p) { return p.tape.drivePercent; },
          [] (EngineParameters& p, float v) { p.tape.drivePercent = v; } },
        { "eqOn",             { 1,     1,     1,     1 },     kExact,
          [] (const EngineParameters& p) { return flag (p.eqOn); },
          [] (EngineParameters& p, float v) { p.eqOn = isOn (v); } },
        { "eqLowFreq",        { 100,   100,   100,   90 },    1.5f,
          [] (const EngineParameters& p) { return p.eqLowFreq; },
          [] (EngineParameters& p, float v) { p.eqLowFreq = v; } },
        { "eqLowGain",        { 0,     0,     0,     0.8f },  0.11f,
          [] (const EngineParameters& p) { return p.eqLowGain; },
          [] (EngineParameters& p, float v) { p.eqLowGain = v; } },
        { "eqHighFreq",       { 10000, 10000, 10000, 10000 }, 1.5f,
          [] (const EngineParameters& p) { return p.eqHighFreq; },
          [] (EngineParameters& p, float v) { p.eqHighFreq = v; } },
        { "eqHighGain",       { 0,     0,     0,     0.8f },  0.11f,
          [] (const EngineParameters& p) { return p.eqHighGain; },
          [] (EngineParameters& p, float v) { p.eqHighGain = v; } },
        { "totalCap",         { 10,    12,    8,     12 },    0.11f,
          [] (const EngineParameters& p) { return p.totalCap; },
          [] (EngineParameters& p, float v) { p.totalCap = v; } },
        { "outputTrim",       { 0,     0,     0,     0 },     0.11f,
          [] (const EngineParameters& p) { return p.outputTrim; },
          [] (EngineParameters& p, float v) { p.outputTrim = v; } },
    } };
    // clang-format on

    bool withinTolerance (const PresetSetting& setting, float current, float wanted)
    {
        if (setting.tolerance == kExact)
            return current == wanted;
        return std::abs (current - wanted) <= setting.tolerance;
    }
} // namespace

const std::array<PresetSetting, 30>& factoryPresetSettings() { return kSettings; }

int factoryPresetColumn (int index) noexcept
{
    return index >= 1 && index < kNumFactoryPresets ? index : 0;
}

EngineParameters factoryPreset (int index) noexcept
{
    const int column = factoryPresetColumn (index);
    EngineParameters settings;
    for (const auto& setting : kSettings)
        setting.toEngine (settings, setting.values[static_cast<size_t> (column)]);
    return settings;
}

bool matchesFactoryPreset (const EngineParameters& settings, int index) noexcept
{
    const int column = factoryPresetColumn (index);
    for (const auto& setting : kSettings)
        if (! withinTolerance (setting, setting.fromEngine (settings), setting.values[static_cast<size_t> (column)]))
            return false;
    return true;
}

bool samePresetSettings (const EngineParameters& a, const EngineParameters& b) noexcept
{
    for (const auto& setting : kSettings)
        if (setting.fromEngine (a) != setting.fromEngine (b))
            return false;
    return true;
}
} // namespace velt
