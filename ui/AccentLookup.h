#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace ovui
{
/** The accent and the colour drawn on it, when the component is styled by the toolkit. */
struct AccentColours
{
    juce::Colour accent;
    juce::Colour accentText;
};

std::optional<AccentColours> toolkitAccent (juce::Component&);
} // namespace ovui
