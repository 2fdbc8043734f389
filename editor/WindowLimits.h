#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace editor
{
/** The usable area of the primary display, or nothing when the windowing system reports none. */
using UserAreaQuery = std::function<std::optional<juce::Rectangle<int>>()>;

std::optional<juce::Rectangle<int>> primaryDisplayUserArea();

/** The window size for a page: the page itself, but no larger than the display leaves room for,
    with a floor so that a tiny display still gets a usable window. */
juce::Rectangle<int> windowSizeFor (int pageWidth, int pageHeight, std::optional<juce::Rectangle<int>> userArea);
} // namespace editor
