/*
 * Limits a page's size to the primary display's usable area less a margin, or to a fixed floor on
 * small displays.
 */
#include "editor/WindowLimits.h"

namespace editor
{
namespace
{
    int limitFor (int available, int margin, int floorBelow, int floorValue)
    {
        return available < floorBelow ? floorValue : available - margin;
    }
} // namespace

std::optional<juce::Rectangle<int>> primaryDisplayUserArea()
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;
    return std::nullopt;
}

juce::Rectangle<int> windowSizeFor (int pageWidth, int pageHeight, std::optional<juce::Rectangle<int>> userArea)
{
    // An available width of 849 gives 801 and 848 gives the floor of 800; the final min still
    // keeps a smaller page at its own size.
    const int widthLimit = userArea ? limitFor (userArea->getWidth(), 48, 849, 800) : pageWidth;
    const int heightLimit = userArea ? limitFor (userArea->getHeight(), 96, 417, 320) : pageHeight;
    return { std::min (widthLimit, pageWidth), std::min (heightLimit, pageHeight) };
}
} // namespace editor
