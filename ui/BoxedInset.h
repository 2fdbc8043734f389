#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovui
{
/** The area a boxed element draws in, so that its 1.4-pixel outline falls inside the component. */
inline juce::Rectangle<float> boxedInset (float width, float height)
{
    return { 0.7f, 0.7f, juce::jmax (0.0f, width - 1.4f), juce::jmax (0.0f, height - 1.4f) };
}
} // namespace ovui
