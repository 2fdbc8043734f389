/*
 * Sets up the rotary slider and picks its drag sensitivity from the Shift key before the base
 * class handles each mouse event.
 */
#include "ui/Slider.h"

#include "ui/LenientNumberParser.h"

namespace ovui
{
namespace
{
    constexpr int kFullRangeDrag = 220;
    constexpr int kFineFullRangeDrag = 6 * kFullRangeDrag;
} // namespace

Slider::Slider()
{
    setSliderStyle (RotaryHorizontalVerticalDrag);
    setTextBoxStyle (TextBoxBelow, false, 96, 20);
    setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
    setMouseDragSensitivity (kFullRangeDrag);
    setPopupDisplayEnabled (false, false, nullptr);
    setScrollWheelEnabled (false);
    // The range and current value are read when text is entered, so later range changes are
    // respected.
    valueFromTextFunction = [this] (const juce::String& text)
    {
        return parseLenientNumber (text, getMinimum(), getMaximum(), getValue());
    };
}

void Slider::setSensitivityFor (const juce::MouseEvent& e)
{
    setMouseDragSensitivity (e.mods.isShiftDown() ? kFineFullRangeDrag : kFullRangeDrag);
}

void Slider::mouseDown (const juce::MouseEvent& e)
{
    setSensitivityFor (e);
    juce::Slider::mouseDown (e);
}

void Slider::mouseDrag (const juce::MouseEvent& e)
{
    // Chosen again on every drag event, so pressing Shift mid-drag changes 220 pixels to 1320
    // without a new click.
    setSensitivityFor (e);
    if (isEnabled())
        juce::Slider::mouseDrag (e);
}
} // namespace ovui
