#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ovui
{
/** A boxed on/off button bound to a bool parameter, drawn in the colour role `role`. */
class Toggle : public juce::ToggleButton
{
public:
    Toggle (juce::AudioProcessorValueTreeState& apvts, const juce::String& paramID, const juce::String& label,
            const juce::String& role);
    ~Toggle() override;

    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
};
} // namespace ovui
