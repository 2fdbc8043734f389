#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovui
{
/** The rotary slider inside every knob: a 270° sweep, a value box below, 220 pixels of drag for
    the full range and six times finer with Shift held. */
class Slider : public juce::Slider
{
public:
    Slider();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    void setSensitivityFor (const juce::MouseEvent&);
};
} // namespace ovui
