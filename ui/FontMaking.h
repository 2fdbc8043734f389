#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovui
{
/** A font set in `typeface` at `height` pixels (not points) with `kerning` extra space, as a
    proportion of the height, between characters. */
juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height, float kerning);
} // namespace ovui
