#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovui
{
/** A boxed bar with an optional marker; the owner writes the fields and repaints. */
class BarMeter : public juce::Component
{
public:
    static constexpr int vertical = 0;   // grows upwards
    static constexpr int horizontal = 1; // grows to the right
    static constexpr int centred = 2;    // any other value: grows from zero either way, horizontally

    void paint (juce::Graphics&) override;

    int orientation = horizontal;
    float minimum = 0.0f;
    float maximum = 24.0f;
    float value = -1000.0f;
    float marker = 0.0f;
    bool showMarker = false;
    /** Alpha 0 means the look-and-feel's accent. */
    juce::Colour colour = juce::Colours::transparentBlack;

private:
    float proportionOf (float v) const;
    juce::Colour barColour();
};
} // namespace ovui
