/*
 * Turns the tree's live values into engine settings by walking the parameter table, whose row
 * index is also the index into the cached atomics.
 */
#include "plugin/EngineParameterReader.h"

namespace
{
// Checked at compile time because -1 cast to size_t would become a huge index.
static_assert (velt::parameterIndex ("preset") >= 0);
constexpr size_t kPresetIndex = static_cast<size_t> (velt::parameterIndex ("preset"));
} // namespace

EngineParameterReader::EngineParameterReader (juce::AudioProcessorValueTreeState& tree)
{
    for (size_t i = 0; i < velt::kParameterCount; ++i)
    {
        raw[i] = tree.getRawParameterValue (velt::kParameterTable[i].id);
        // valueAt dereferences these pointers unchecked, so the tree must hold every table ID
        // before the reader is built.
        jassert (raw[i] != nullptr);
    }
}

int EngineParameterReader::presetIndex() const noexcept { return static_cast<int> (valueAt (kPresetIndex)); }

void EngineParameterReader::readSettingsNoPresetTouches (velt::EngineParameters& settings) const noexcept
{
    for (size_t i = 0; i < velt::kParameterCount; ++i)
        if (const auto& row = velt::kParameterTable[i]; row.toEngine != nullptr && ! row.presetsSet)
            row.toEngine (settings, valueAt (i));
}

velt::EngineParameters EngineParameterReader::read() const noexcept
{
    velt::EngineParameters settings;
    for (size_t i = 0; i < velt::kParameterCount; ++i)
        if (const auto& row = velt::kParameterTable[i]; row.toEngine != nullptr)
            row.toEngine (settings, valueAt (i));
    return settings;
}
