#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovui
{
/** A large value with its unit, an optional note line and a caption; the owner writes the fields
    and repaints. */
class Readout : public juce::Component
{
public:
    Readout (const juce::String& label, float valueSize);

    void paint (juce::Graphics&) override;

    juce::String label;
    juce::String value { "-" };
    juce::String unit;
    juce::String note;
    float valueSize;
    bool highlight = false;
};
} // namespace ovui
