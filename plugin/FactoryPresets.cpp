/*
 * Builds the four presets' values at compile time and writes them into, or compares them with,
 * engine settings. The columns are joined with the parameter table into one list that takes IDs,
 * tolerances and conversion functions from the table, and the functions below walk that same list.
 * Values are therefore compared in parameter units, after fromEngine has converted them.
 */
#include "plugin/FactoryPresets.h"

#include <cmath>

namespace velt
{
namespace
{
    /** A parameter's values in the four presets. A parameter the presets set that has no column
        gets its default in every preset. */
    struct PresetColumn
    {
        const char* parameterId;
        std::array<float, kNumFactoryPresets> values;
    };

    // clang-format off
    constexpr PresetColumn kColumns[] = {
        //  parameter            AI     Suno   Sibil. Analog
        { "gridOn",           { 1,     1,     1,     0 } },
        { "gridF0",           { 0,     0,     0,     0 } },
        { "gridStart",        { 1,     1,     3,     1 } },
        { "gridWidthMode",    { 0,     0,     0,     0 } },
        { "gridBandwidth",    { 10,    8,     6,     10 } },
        { "gridQ",            { 40,    40,    40,    40 } },
        { "gridThreshold",    { 4,     3,     8,     4 } },
        { "gridMaxCut",       { 12,    18,    8,     12 } },
        { "gridSpeed",        { 1,     1.2f,  0.8f,  1 } },
        { "gridHold",         { 60,    45,    80,    60 } },
        { "deEssOn",          { 1,     1,     1,     1 } },
        { "deEssThreshold",   { -24,   -30,   -34,   -20 } },
        { "deEssFreq",        { 7000,  7200,  6500,  7500 } },
        { "deEssDepth",       { 5,     7,     11,    3 } },
        { "lpfOn",            { 1,     1,     1,     0 } },
        { "lpfFreq",          { 16000, 16500, 17000, 18000 } },
        { "lpfSlope",         { 1,     1,     0,     1 } },
        { "transformerOn",    { 1,     1,     1,     1 } },
        { "transformerType",  { 1,     0,     1,     1 } },
        { "transformerDrive", { 25,    15,    10,    40 } },
        { "tapeOn",           { 1,     0,     0,     1 } },
        { "tapeSpeed",        { 0,     0,     0,     1 } },
        { "tapeDrive",        { 20,    0,     20,    35 } },
        { "eqOn",             { 1,     1,     1,     1 } },
        { "eqLowFreq",        { 100,   100,   100,   90 } },
        { "eqLowGain",        { 0,     0,     0,     0.8f } },
        { "eqHighFreq",       { 10000, 10000, 10000, 10000 } },
        { "eqHighGain",       { 0,     0,     0,     0.8f } },
        { "totalCap",         { 10,    12,    8,     12 } },
        { "outputTrim",       { 0,     0,     0,     0 } },
    };
    // clang-format on

    constexpr bool columnsNameDistinctPresetSettings()
    {
        // An ID with no row gives -1, which must be caught before it is used as an index. Each
        // column is compared with the earlier ones only, so each pair is checked once; a duplicate
        // would otherwise be ignored, since presetValues takes the first match.
        for (size_t i = 0; i < std::size (kColumns); ++i)
        {
            const int row = parameterIndex (kColumns[i].parameterId);
            if (row < 0 || ! kParameterTable[static_cast<size_t> (row)].presetsSet)
                return false;
            for (size_t j = 0; j < i; ++j)
                if (parameterIndex (kColumns[j].parameterId) == row)
                    return false;
        }
        return true;
    }
    static_assert (columnsNameDistinctPresetSettings());

    constexpr std::array<float, kNumFactoryPresets> presetValues (size_t row)
    {
        for (const auto& column : kColumns)
            if (parameterIndex (column.parameterId) == static_cast<int> (row))
                return column.values;
        // gridDetection, for example, has no column, so factoryPreset writes 0 (Level) for it in
        // all four presets.
        const float value = kParameterTable[row].defaultValue;
        // Four entries to match kNumFactoryPresets; with a larger count the rest would silently be
        // 0.
        return { value, value, value, value };
    }

    constexpr std::array<PresetSetting, kPresetSettingCount> makeSettings()
    {
        // The array was sized by counting the same presetsSet flag, so next ends exactly at its
        // size.
        std::array<PresetSetting, kPresetSettingCount> settings {};
        size_t next = 0;
        for (size_t i = 0; i < kParameterCount; ++i)
            if (const auto& row = kParameterTable[i]; row.presetsSet)
                settings[next++] = { row.id, presetValues (i), row.presetTolerance, row.fromEngine, row.toEngine };
        return settings;
    }

    constexpr auto kSettings = makeSettings();
    constexpr float kExact = PresetSetting::kExact;

    bool withinTolerance (const PresetSetting& setting, float current, float wanted)
    {
        // kExact is -1 and must be tested first: no absolute difference is at most -1, so the
        // comparison below would reject even equal values.
        if (setting.tolerance == kExact)
            return current == wanted;
        return std::abs (current - wanted) <= setting.tolerance;
    }
} // namespace

const std::array<PresetSetting, kPresetSettingCount>& factoryPresetSettings() { return kSettings; }

int factoryPresetColumn (int index) noexcept
{
    // Index 4, the Custom entry, and negative ones fall back to 0, so the result can index a
    // setting's values without a further check.
    return index >= 1 && index < kNumFactoryPresets ? index : 0;
}

EngineParameters factoryPreset (int index) noexcept
{
    const int column = factoryPresetColumn (index);
    // Fields that no preset writes keep the record's own defaults.
    EngineParameters settings;
    for (const auto& setting : kSettings)
        setting.toEngine (settings, setting.values[static_cast<size_t> (column)]);
    return settings;
}

bool matchesFactoryPreset (const EngineParameters& settings, int index) noexcept
{
    const int column = factoryPresetColumn (index);
    // With gridThreshold's tolerance of 0.11, 4.1 still matches preset 0's value of 4, but 4.2
    // does not.
    for (const auto& setting : kSettings)
        if (! withinTolerance (setting, setting.fromEngine (settings), setting.values[static_cast<size_t> (column)]))
            return false;
    return true;
}

bool samePresetSettings (const EngineParameters& a, const EngineParameters& b) noexcept
{
    // Tolerances are ignored: thresholds of 4 and 4.1 dB differ here, though both match preset 0.
    for (const auto& setting : kSettings)
        if (setting.fromEngine (a) != setting.fromEngine (b))
            return false;
    return true;
}
} // namespace velt
