#pragma once

#include "ui/Slider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace ovui
{
/** A captioned rotary control bound to a float parameter. */
class Knob : public juce::Component
{
public:
    Knob (juce::AudioProcessorValueTreeState& apvts, const juce::String& paramID, const juce::String& label,
          const juce::String& suffix);

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::String label;
    Slider slider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};
} // namespace ovui
