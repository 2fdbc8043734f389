/*
 * Hosts a painted page inside a viewport and sizes that page on each resize. resized() reads
 * contentSize, so a new size takes effect only at the next layout.
 */
#include "ui/ScrollHost.h"

#include "ui/Colours.h"

namespace ovui
{
namespace
{
    constexpr int kScrollBarThickness = 10;
} // namespace

ScrollPage::ScrollPage()
{
    setOpaque (true);
}

void ScrollPage::paint (juce::Graphics& g)
{
    g.fillAll (Colours::cream);
    if (painter)
        painter (g);
}

ScrollHost::ScrollHost()
{
    // The false keeps ownership here: page is a member, so the viewport must not delete it.
    viewport.setViewedComponent (&page, false);
    viewport.setScrollBarsShown (true, true, true, false);
    viewport.setScrollBarThickness (kScrollBarThickness);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::never);
    addAndMakeVisible (viewport);
}

void ScrollHost::resized()
{
    viewport.setBounds (getLocalBounds());
    const int visibleWidth = viewport.getWidth();
    const int visibleHeight = viewport.getHeight();
    // Content of 300 x 900 in a 400 x 600 view gives a 390 x 900 page, leaving room for the
    // vertical bar.
    const int width = std::max (contentSize.width,
                                visibleWidth - (contentSize.height > visibleHeight ? kScrollBarThickness : 0));
    const int height = std::max (contentSize.height,
                                 visibleHeight - (contentSize.width > visibleWidth ? kScrollBarThickness : 0));
    page.setSize (width, height);
}
} // namespace ovui
