/*
 * Gives the editor tests a processor with audio behind it, an editor in a real desktop window and
 * helpers that send mouse events to that window. Events start as points in a component, are
 * converted to window coordinates and enter through the window's peer, so JUCE does its normal hit
 * testing. open() has to come before the mouse helpers, because it creates both the editor and the
 * peer.
 */
#pragma once

#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "tests/plugin/ProcessorTestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace editortest
{
// Large enough for the detail view of 1340 x 972 to open at full size.
inline std::optional<juce::Rectangle<int>> roomyDisplay()
{
    return juce::Rectangle<int> (0, 0, 1920, 1200);
}

/** The sum of the channel differences; below about 12 the eye sees one colour. */
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
           + std::abs (a.getBlue() - b.getBlue());
}

/** A processor that has played a second of noise, and its editor on the desktop. */
class EditorFixture : public ::testing::Test
{
protected:
    EditorFixture()
    {
        processor.prepareToPlay (48000.0, 128);
        juce::AudioBuffer<float> block (2, 128);
        juce::MidiBuffer midi;
        // The fixed seed makes the noise, and so the meter values it leaves behind, the same for
        // every test.
        juce::Random random (7);
        // 375 blocks of 128 samples are 48000 samples, one second at the prepared rate.
        for (int b = 0; b < 375; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    block.setSample (ch, i, 0.2f * (random.nextFloat() - 0.5f));
            processor.processBlock (block, midi);
        }
    }

    ~EditorFixture() override { editor.reset(); }

    OrvaleVeltraneEditor& open (editor::UserAreaQuery userArea = roomyDisplay)
    {
        // The old editor goes before the new one is built, so two never share the processor.
        // References returned by earlier calls are dangling from here on.
        editor.reset();
        editor = std::make_unique<OrvaleVeltraneEditor> (processor, std::move (userArea));
        editor->setTopLeftPosition (0, 0);
        // Creates the native peer that sendMouse needs.
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        return *editor;
    }

    /** Where `c`'s point lies in the window, through the scrolling page. */
    juce::Point<float> inWindow (juce::Component& c, juce::Point<float> local) const
    {
        return editor->getLocalPoint (&c, local);
    }

    void sendMouse (juce::Point<float> windowPosition, juce::ModifierKeys mods)
    {
        // Code that asks JUCE for the current modifiers, instead of reading the event, must see
        // the same button state.
        juce::ModifierKeys::currentModifiers = mods;
        editor->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, windowPosition, mods,
                                             juce::MouseInputSource::defaultPressure, 0.0f,
                                             juce::Time::currentTimeMillis());
    }

    void moveOver (juce::Component& c, juce::Point<float> local)
    {
        sendMouse (inWindow (c, local), {});
    }

    void moveOver (juce::Component& c) { moveOver (c, c.getLocalBounds().getCentre().toFloat()); }

    /** Presses and releases the left button at `local` in `c`. */
    void click (juce::Component& c, juce::Point<float> local)
    {
        // Arrives with no button down first, so the component gets its mouse enter before the
        // press.
        moveOver (c, local);
        sendMouse (inWindow (c, local), juce::ModifierKeys::leftButtonModifier);
        sendMouse (inWindow (c, local), {});
    }

    void click (juce::Component& c) { click (c, c.getLocalBounds().getCentre().toFloat()); }

    void drag (juce::Component& c, juce::Point<float> by)
    {
        const auto start = c.getLocalBounds().getCentre().toFloat();
        moveOver (c, start);
        sendMouse (inWindow (c, start), juce::ModifierKeys::leftButtonModifier);
        // Ten moves with the button held make a gradual drag: for a distance of -60 the steps are
        // 6 apart. The release follows at the end point.
        for (int step = 1; step <= 10; ++step)
            sendMouse (inWindow (c, start + by * ((float) step / 10.0f)), juce::ModifierKeys::leftButtonModifier);
        sendMouse (inWindow (c, start + by), {});
    }

    /** Publishes meter values as the audio thread would after a block. */
    void publish (const velt::MeterValues& values)
    {
        velt::publish (values, processor.meters);
    }

    // Declared before the editor, so it is destroyed after it, as the editor works on this
    // processor.
    OrvaleVeltraneProcessor processor;
    std::unique_ptr<OrvaleVeltraneEditor> editor;
};
} // namespace editortest
