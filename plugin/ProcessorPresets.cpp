#include "plugin/FactoryPresets.h"
#include "plugin/PluginProcessor.h"

namespace
{
constexpr float kNormalisedTolerance = 1.0e-6f;

bool isFactoryPreset (int index) { return index >= 0 && index < velt::kNumFactoryPresets; }
} // namespace

OrvaleVeltraneProcessor::PresetListener::PresetListener (OrvaleVeltraneProcessor& owner)
    : processor (owner)
{
    processor.apvts.addParameterListener ("preset", this);
}

OrvaleVeltraneProcessor::PresetListener::~PresetListener()
{
    processor.apvts.removeParameterListener ("preset", this);
}

void OrvaleVeltraneProcessor::PresetListener::parameterChanged (const juce::String& parameterID, float)
{
    if (parameterID != "preset" || processor.applyingPreset)
        return;
    processor.presetChangePending = true;

    // Posting a message takes a lock and makes a system call, which the audio thread (where host
    // automation arrives) must never do; there the next timer tick picks the change up instead.
    if (juce::MessageManager::existsAndIsCurrentThread())
        processor.triggerAsyncUpdate();
}

void OrvaleVeltraneProcessor::setParameterValue (const char* parameterID, float value, juce::NotificationType)
{
    auto* parameter = apvts.getParameter (parameterID);
    if (parameter == nullptr)
        return;
    const auto& range = parameter->getNormalisableRange();
    const float normalised = parameter->convertTo0to1 (juce::jlimit (range.start, range.end, value));
    if (std::abs (normalised - parameter->getValue()) > kNormalisedTolerance)
        parameter->setValueNotifyingHost (normalised);
}

void OrvaleVeltraneProcessor::applyFactoryPreset (int index)
{
    applyingPreset = true;
    const int column = velt::factoryPresetColumn (index);
    for (const auto& setting : velt::factoryPresetSettings())
        setParameterValue (setting.parameterId, setting.values[static_cast<size_t> (column)], juce::sendNotificationSync);
    appliedPresetIndex = index;
    applyingPreset = false;
}

void OrvaleVeltraneProcessor::handleAsyncUpdate()
{
    if (! presetChangePending.exchange (false))
        return;
    const int index = currentPresetIndex();
    if (index == lastPresetIndex)
        return;
    lastPresetIndex = index;
    if (isFactoryPreset (index))
        applyFactoryPreset (index);
}

void OrvaleVeltraneProcessor::timerCallback()
{
    if (applyingPreset)
        return;
    if (presetChangePending)
    {
        handleAsyncUpdate();
        return;
    }

    const int index = currentPresetIndex();
    if (index != lastPresetIndex)
    {
        lastPresetIndex = index;
        appliedPresetIndex = index;
        if (isFactoryPreset (index))
            applyFactoryPreset (index);
        return;
    }

    if (! isFactoryPreset (index) || velt::matchesFactoryPreset (readParameters(), index))
        return;
    setParameterValue ("preset", static_cast<float> (velt::kCustomPresetIndex), juce::sendNotificationSync);
    lastPresetIndex = velt::kCustomPresetIndex;
}

velt::EngineParameters OrvaleVeltraneProcessor::readParameters() const
{
    const int index = currentPresetIndex();
    if (isFactoryPreset (index) && index != appliedPresetIndex.load())
    {
        appliedPresetIndex.exchange (index);
        auto preset = velt::factoryPreset (index);
        preset.bypass = parameterReader.bypass();
        preset.deltaListen = parameterReader.deltaListen();
        preset.deClip = parameterReader.deClip();
        return preset;
    }
    return parameterReader.read();
}
