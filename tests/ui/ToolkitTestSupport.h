/*
 * Supplies what the widget tests share: a processor that carries the real parameters, off-screen
 * painting, pixel measurement and synthetic mouse events. A test usually derives from StyledTest,
 * paints a component to an image, and then passes that image to inkBounds or single pixels to
 * near. Colour comparisons work per channel with a tolerance, because antialiasing and blending
 * shift exact values. Alpha is not compared, which suits images painted on an opaque ground.
 */
#pragma once

#include "plugin/Parameters.h"
#include "ui/Colours.h"
#include "ui/LookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace ovui::test
{
/** The smallest processor that can own a parameter tree with the real layout. */
class ParameterHost : public juce::AudioProcessor
{
public:
    // Building the tree registers the layout's parameters with this processor, so getParameters
    // lists them too. The null argument means there is no undo manager.
    ParameterHost() : apvts (*this, nullptr, "PARAMETERS", velt::createParameterLayout()) {}

    const juce::String getName() const override { return "test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState apvts;
};

/** Paints `component` (with its children) at scale 1 onto an opaque ground. */
inline juce::Image render (juce::Component& component, juce::Colour ground = juce::Colours::white)
{
    // A component without a size still gets an image of one pixel, as an image needs positive
    // dimensions.
    juce::Image image (juce::Image::ARGB, std::max (1, component.getWidth()), std::max (1, component.getHeight()),
                       true);
    juce::Graphics g (image);
    g.fillAll (ground);
    // The flag ignores the component's own alpha level, so it is painted at full strength.
    component.paintEntireComponent (g, true);
    return image;
}

/** The bounding box of every pixel that differs from `ground` by more than `tolerance` in any channel. */
inline juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ground,
                                       int tolerance = 24)
{
    // The bounds start inside out, so the first differing pixel sets all four. If none is found,
    // right stays below left, which marks the empty result.
    int left = area.getRight(), right = area.getX() - 1, top = area.getBottom(), bottom = area.getY() - 1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // The channels are promoted to int before the subtraction, so a negative difference
            // does not wrap round.
            const bool differs = std::abs (c.getRed() - ground.getRed()) > tolerance
                                 || std::abs (c.getGreen() - ground.getGreen()) > tolerance
                                 || std::abs (c.getBlue() - ground.getBlue()) > tolerance;
            if (differs)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }
        }
    }
    // Both edges are inclusive, hence the + 1: columns 10 to 18 give a width of 9.
    return right < left ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right - left + 1, bottom - top + 1);
}

// The tolerance is inclusive and holds for each channel separately: with 6, channel values of 10
// and 16 match but 10 and 17 do not.
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

/** Paints components in the toolkit style onto white. */
struct StyledTest : ::testing::Test
{
    LookAndFeel lookAndFeel { Colours::veltrane, Colours::ink };

    juce::Image paint (juce::Component& component, int width, int height)
    {
        // The style is set before the size, so that any layout done on resizing already uses it.
        component.setLookAndFeel (&lookAndFeel);
        component.setSize (width, height);
        auto image = render (component);
        // Detaches the component again, so that it keeps no pointer to the fixture's look and feel
        // after painting.
        component.setLookAndFeel (nullptr);
        return image;
    }
};

// Builds an event whose positions are relative to the target, which is also its originator. A
// handler can take the drag distance from position and downPosition. Both times are the same
// moment, so the event carries no hold duration.
inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position,
                                    juce::Point<float> downPosition, juce::ModifierKeys mods, int clicks = 1)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return { source, position, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, downPosition, now,
             clicks, false };
}
} // namespace ovui::test

/** Lets gtest print colours in failures. */
namespace juce
{
// Has to stand in namespace juce, because gtest finds PrintTo through the namespace of the
// argument's type.
inline void PrintTo (const Colour& c, std::ostream* os)
{
    *os << c.toDisplayString (true);
}
} // namespace juce
