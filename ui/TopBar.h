#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovui
{
/** The bar along the top: the owner's preset box, the A/B slots and copy, a status line, the
    owner's bypass toggle and the detail switch. */
class TopBar : public juce::Component
{
public:
    TopBar();

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Repaints only when the text or the flag changes. */
    void setStatus (const juce::String& text, bool highlight);

    juce::TextButton aButton { "A" };
    juce::TextButton bButton { "B" };
    juce::TextButton copyButton { "COPY" };
    juce::TextButton detailButton { "DETAIL" };
    juce::Component* presetSlot = nullptr;
    juce::Component* bypassSlot = nullptr;
    juce::String status;
    bool statusHighlight = false;
    juce::Rectangle<int> statusArea;
};
} // namespace ovui
