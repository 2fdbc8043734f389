#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace ovui
{
/** What the brand panel shows of one product. */
struct Product
{
    juce::Colour accent;
    juce::Colour accentText;
    juce::String titleLine1;
    juce::String titleLine2; // may be empty
    juce::String descriptor;
    std::function<void (juce::Graphics&, juce::Rectangle<float>, juce::Colour)> drawMark;
};

Product veltraneProduct();
} // namespace ovui
