#include "plugin/StoredPresetImages.h"

namespace velt
{
namespace
{
    /** The raw value the tree ends up with when value is written through setValueNotifyingHost:
        the parameter stores it from its normalised form and the tree reads that back. */
    float valueAsStored (const juce::RangedAudioParameter& parameter, float value)
    {
        const auto& range = parameter.getNormalisableRange();
        const float written = parameter.convertTo0to1 (juce::jlimit (range.start, range.end, value));
        const float stored = parameter.convertFrom0to1 (written);
        return parameter.convertFrom0to1 (parameter.convertTo0to1 (stored));
    }
} // namespace

PresetImages storedPresetImages (juce::AudioProcessorValueTreeState& tree)
{
    PresetImages images;
    for (int index = 0; index < kNumFactoryPresets; ++index)
    {
        auto& image = images[static_cast<size_t> (index)];
        image = factoryPreset (index);
        for (const auto& setting : factoryPresetSettings())
            if (const auto* parameter = tree.getParameter (setting.parameterId))
                setting.toEngine (image, valueAsStored (*parameter, setting.values[static_cast<size_t> (index)]));
    }
    return images;
}
} // namespace velt
