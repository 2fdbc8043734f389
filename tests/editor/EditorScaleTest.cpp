/*
 * Checks that a scale factor of two, set on the editor or on the whole desktop, changes the pixels
 * drawn and not the layout. Both tests record the bounds of the component tree at scale one and
 * compare them with those at scale two. The desktop scale is shared by the whole process, so its
 * test puts it back before it ends.
 */
#include "tests/editor/EditorTestSupport.h"

#include "ui/Colours.h"

using editortest::EditorFixture;

namespace
{
using EditorScale = EditorFixture;

std::vector<juce::Rectangle<int>> layoutOf (juce::Component& root)
{
    std::vector<juce::Rectangle<int>> bounds;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        // Bounds are relative to the parent and listed parent first, so equal lists mean that no
        // component moved, changed size or changed its place in the order.
        bounds.push_back (c.getBounds());
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (root);
    return bounds;
}

bool nearInk (juce::Colour c)
{
    return editortest::colourDistance (c, ovui::Colours::ink) < 12;
}

TEST_F (EditorScale, HostScaleOfTwoKeepsTheLayoutAndDrawsEveryPixelTwice)
{
    processor.setUiExpanded (true);
    auto& e = open();
    const auto atOne = layoutOf (e);

    e.setScaleFactor (2.0f);
    EXPECT_EQ (layoutOf (e), atOne);
    EXPECT_EQ (e.getLocalBounds(), juce::Rectangle<int> (0, 0, 1340, 972));

    const auto image = e.createComponentSnapshot (e.getLocalBounds(), true, 2.0f);
    ASSERT_EQ (image.getWidth(), 2680);
    ASSERT_EQ (image.getHeight(), 1944);

    // The 1.5-pixel rule under the top bar, at y = 62: three whole rows at twice the pixels,
    // where one pixel is whole and the next half-covered at the single scale.
    for (int y = 124; y <= 126; ++y)
        EXPECT_TRUE (nearInk (image.getPixelAt (1200, y))) << y;
    // The rule covers 62 to 63.5, which is 124 to 127 at twice the scale, so rows 123 and 127 lie
    // just outside it.
    EXPECT_FALSE (nearInk (image.getPixelAt (1200, 123)));
    EXPECT_FALSE (nearInk (image.getPixelAt (1200, 127)));
}

TEST_F (EditorScale, DesktopScaleOfTwoKeepsTheLayout)
{
    auto& reference = open();
    const auto atOne = layoutOf (reference);

    juce::Desktop::getInstance().setGlobalScaleFactor (2.0f);
    auto& scaled = open();
    // Layout and window width are copied while the scale is still two. The next open() or reset()
    // destroys the editor they came from.
    const auto atTwo = layoutOf (scaled);
    const auto peerWidth = scaled.getPeer()->getBounds().getWidth();
    editor.reset();
    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);

    EXPECT_EQ (atTwo, atOne);
    EXPECT_EQ (peerWidth, 2240) << "the window takes twice the pixels";
}
} // namespace
