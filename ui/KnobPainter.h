#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovui::knobs
{
/** Draws a rotary control as a knurled metal dome with a value ring and a pointer, tinted from
    `accent`. Angles follow JUCE's arc convention (0 at twelve o'clock, clockwise). */
void knurledDome (juce::Graphics&, juce::Rectangle<float> bounds, float proportion, float startAngle,
                  float endAngle, juce::Colour accent, bool enabled);
} // namespace ovui::knobs
