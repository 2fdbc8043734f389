#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ovui
{
/** The cream page the controls sit on; `painter` draws whatever the owner wants behind them. */
class ScrollPage : public juce::Component
{
public:
    ScrollPage();

    void paint (juce::Graphics&) override;

    std::function<void (juce::Graphics&)> painter;
};

/** A viewport over one ScrollPage that never makes the page smaller than the visible area. */
class ScrollHost : public juce::Component
{
public:
    struct Size
    {
        int width = 0;
        int height = 0;
    };

    ScrollHost();

    void resized() override;

    ScrollPage page;
    juce::Viewport viewport;
    Size contentSize;
};
} // namespace ovui
