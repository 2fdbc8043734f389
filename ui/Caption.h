#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovui
{
/** Small spaced capitals, as under controls and readouts. */
void drawCaption (juce::Graphics&, const juce::String& text, juce::Rectangle<float> area,
                  juce::Justification justification, juce::Colour colour, float size);

/** A bold capital heading followed by a hairline to the end of `area`. */
void drawSectionHeader (juce::Graphics&, const juce::String& text, juce::Rectangle<float> area);
} // namespace ovui
