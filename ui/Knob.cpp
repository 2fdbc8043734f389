#include "ui/Knob.h"

#include "ui/Caption.h"
#include "ui/Colours.h"

namespace ovui
{
namespace
{
    constexpr int kValueBoxHeight = 21;
    constexpr int kCaptionHeight = 18;
} // namespace

Knob::Knob (juce::AudioProcessorValueTreeState& apvts, const juce::String& paramID, const juce::String& labelText,
            const juce::String& suffix)
    : label (labelText)
{
    addAndMakeVisible (slider);
    // The attachment takes over range, text conversion and the double-click default from the
    // parameter; without one the slider keeps its own lenient parser.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (apvts, paramID, slider);

    if (auto* parameter = apvts.getParameter (paramID))
        slider.setTooltip (parameter->getName (64)
                           + "  |  Shift+drag: fine   Click value: type   Double-click: default");

    if (suffix.isNotEmpty())
        slider.setTextValueSuffix (" " + suffix);
}

void Knob::paint (juce::Graphics& g)
{
    const auto strip = getLocalBounds().removeFromBottom (kCaptionHeight).toFloat();
    drawCaption (g, label, strip, juce::Justification::centred, Colours::mute, 11.5f);
}

void Knob::resized()
{
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, getWidth(), kValueBoxHeight);
    slider.setBounds (getLocalBounds().withTrimmedBottom (19));
}
} // namespace ovui
