#pragma once

#include "dsp/EngineParameters.h"
#include "plugin/ParameterTable.h"

#include <array>

namespace velt
{
constexpr int kNumFactoryPresets = 4;
constexpr int kCustomPresetIndex = 4;

/** One setting a factory preset writes: its values in the four presets (in parameter units:
    booleans 0/1, choices by index), how far it may drift before the preset becomes "Custom",
    and how the setting appears in, and is written into, an engine settings record. */
struct PresetSetting
{
    static constexpr float kExact = ParameterRow::kExact;

    const char* parameterId;
    std::array<float, kNumFactoryPresets> values;
    float tolerance;
    float (*fromEngine) (const EngineParameters&);
    void (*toEngine) (EngineParameters&, float);
};

/** How many rows of the parameter table the presets write. */
constexpr size_t kPresetSettingCount = []
{
    size_t count = 0;
    for (const auto& row : kParameterTable)
        count += row.presetsSet ? 1 : 0;
    return count;
}();

/** The settings the presets write, in the parameter table's order, which is the order they are
    written in when a preset is applied. */
const std::array<PresetSetting, kPresetSettingCount>& factoryPresetSettings();

/** 1, 2 and 3 select those presets; every other index selects preset 0. */
int factoryPresetColumn (int index) noexcept;

/** The complete engine settings of a factory preset, with bypass, delta and de-clipping off
    and harmonic restore off at 35 %. */
EngineParameters factoryPreset (int index) noexcept;

/** Whether the settings still match the preset within each setting's tolerance. */
bool matchesFactoryPreset (const EngineParameters& settings, int index) noexcept;

/** Whether a and b hold exactly the same value in every setting a preset writes. */
bool samePresetSettings (const EngineParameters& a, const EngineParameters& b) noexcept;
} // namespace velt
