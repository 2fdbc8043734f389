/*
 * Checks how the toolkit's look and feel draws stock JUCE widgets. The combo box is painted as a
 * component through the fixture's paint, while the menu background and tooltip are drawn by
 * calling the look and feel directly on a blank image. The tests then sample single pixels or
 * measure ink bounds, so positions are in unscaled pixels. The slider's text box is not painted:
 * its font and colours are read from the label.
 */
#include "ToolkitTestSupport.h"

#include "ui/Fonts.h"

namespace
{
using namespace ovui;

struct FrameworkWidgets : test::StyledTest
{
    // Runs a drawing call that has no component of its own. The returned image shares the pixels
    // that the Graphics drew into.
    juce::Image paintWith (std::function<void (juce::Graphics&)> painter, int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        painter (g);
        return image;
    }
};

TEST_F (FrameworkWidgets, ComboBoxIsABoxWithADownArrowNearItsRightEdge)
{
    juce::ComboBox box;
    box.addItem ("AI Stream Ready", 1);
    const auto image = paint (box, 230, 30);

    // The wider tolerance leaves room for an outline blended with what lies beneath it.
    EXPECT_TRUE (test::near (image.getPixelAt (1, 15), Colours::ink, 40));
    EXPECT_TRUE (test::near (image.getPixelAt (150, 15), Colours::cream));
    // The search stops at x = 228 to keep the right-hand border out of the arrow's bounds.
    const auto arrow = test::inkBounds (image, { 200, 5, 28, 20 }, Colours::cream, 60);
    EXPECT_NEAR (arrow.toFloat().getCentreX(), 230.0f - 18.0f, 1.0f);
    EXPECT_NEAR ((float) arrow.getWidth(), 9.0f, 1.5f);
    EXPECT_NEAR ((float) arrow.getY(), 15.0f - 2.5f, 1.0f);
}

TEST_F (FrameworkWidgets, PopupMenusAndTooltipsAreCreamAndInk)
{
    const auto menu = paintWith ([this] (juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground (g, 120, 60); }, 120, 60);
    EXPECT_TRUE (test::near (menu.getPixelAt (0, 30), Colours::ink));
    EXPECT_TRUE (test::near (menu.getPixelAt (60, 30), Colours::cream));

    const auto tip = paintWith ([this] (juce::Graphics& g) { lookAndFeel.drawTooltip (g, "Grid Threshold", 160, 30); },
                                160, 30);
    EXPECT_TRUE (test::near (tip.getPixelAt (0, 0), Colours::ink));
    const auto text = test::inkBounds (tip, tip.getBounds(), Colours::ink, 60);
    EXPECT_NEAR (text.getX(), 8, 1);
    // Small text is antialiased, so many of its pixels mix cream and ink. The brightest one comes
    // closest to full coverage and shows the true text colour.
    juce::Colour brightest = Colours::ink;
    for (int x = text.getX(); x < text.getRight(); ++x)
        for (int y = text.getY(); y < text.getBottom(); ++y)
            if (tip.getPixelAt (x, y).getBrightness() > brightest.getBrightness())
                brightest = tip.getPixelAt (x, y);
    EXPECT_TRUE (test::near (brightest, Colours::cream, 12));
}

TEST_F (FrameworkWidgets, SliderValueBoxIsCentredGroteskInInk)
{
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    slider.setLookAndFeel (&lookAndFeel);
    // The caller owns the returned label, which is never added to the slider here.
    std::unique_ptr<juce::Label> box (lookAndFeel.createSliderTextBox (slider));
    slider.setLookAndFeel (nullptr);

    EXPECT_EQ (box->getFont().getTypefacePtr(), Fonts::get().grotesk (14.5f, false, 0.0f).getTypefacePtr());
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 14.5f);
    EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (box->findColour (juce::Label::textColourId), Colours::ink);
    EXPECT_EQ (box->findColour (juce::Label::outlineWhenEditingColourId), Colours::veltrane);
    EXPECT_EQ (box->findColour (juce::Label::backgroundWhenEditingColourId), Colours::cream);
    // Zero alpha lets whatever lies behind the box show through when it is not being edited.
    EXPECT_EQ (box->findColour (juce::Label::backgroundColourId).getAlpha(), 0);
}
} // namespace
