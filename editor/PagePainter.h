#pragma once

#include "editor/MeterDisplayState.h"

#include <juce_graphics/juce_graphics.h>

namespace editor
{
/** The width right of the brand column that rules, bars and headers span. */
inline int contentWidthFor (int pageWidth) noexcept
{
    return pageWidth > 288 ? pageWidth - 288 : 0;
}

/** Rules, section headers, captions, the flag notices and the status line behind the controls,
    for a page of the given size. */
void paintPage (juce::Graphics&, int pageWidth, int pageHeight, bool expanded, const MeterDisplayState&);
} // namespace editor
