#include "tests/editor/ScreenCapture.h"
#include "ui/Colours.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
int pixelsOf (const ScreenPixels& screen, juce::Colour colour)
{
    const auto rgb = colour.getARGB() & 0xFFFFFFu;
    return (int) std::count (screen.rgb.begin(), screen.rgb.end(), rgb);
}

/** The Standalone, started as a user would, shows the editor: its brand column and its cream page. */
TEST (Standalone, OpensTheEditor)
{
    juce::ChildProcess app;
    ASSERT_TRUE (app.start (juce::StringArray { VELTRANE_STANDALONE_PATH }, 0)); // the path holds a space

    ScreenPixels screen;
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        screen = captureScreen();
        if (pixelsOf (screen, ovui::Colours::veltrane) > 100000 && pixelsOf (screen, ovui::Colours::cream) > 100000)
            break;
        juce::Thread::sleep (100);
    }
    const bool running = app.isRunning();
    app.kill();

    EXPECT_TRUE (running);
    ASSERT_GT (screen.width, 0) << "no display";
    EXPECT_GT (pixelsOf (screen, ovui::Colours::veltrane), 236 * 300) << "the brand column";
    EXPECT_GT (pixelsOf (screen, ovui::Colours::cream), 500 * 300) << "the page";
}
} // namespace
