#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace editor
{
/** The component's "hintId" property, empty when it has none. */
juce::String hintIdOf (const juce::Component&);

/** The id of the nearest hinted component from `start` up through its parents; empty when none. */
juce::String findHintId (const juce::Component* start);

/** The catalogue text for `id` in the chosen language, then the mouse-gesture line. */
juce::String tooltipFor (const juce::String& id, bool japanese);

/** Gives every hinted component under `root` (and `root` itself) its tooltip, and passes it on
    to the tooltip-holding parts inside it; a hinted part keeps its own. */
void applyHintTooltips (juce::Component& root, bool japanese);
} // namespace editor
