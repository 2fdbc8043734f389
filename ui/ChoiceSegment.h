#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ovui
{
/** A row of joined buttons for a choice parameter, one per choice, widths following the labels.
    Empty `labels` means the parameter's own choice names. */
class ChoiceSegment : public juce::Component
{
public:
    ChoiceSegment (juce::AudioProcessorValueTreeState& apvts, const juce::String& paramID, juce::StringArray labels);

    void resized() override;

    juce::OwnedArray<juce::TextButton> buttons;
    std::unique_ptr<juce::ParameterAttachment> attachment;

private:
    void showChoice (float value);
};
} // namespace ovui
