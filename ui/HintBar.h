#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ovui
{
/** The hover-guide line: the hint of the control under the mouse in the guide language, with the
    language and guide switches at its right end. */
class HintBar : public juce::Component
{
public:
    HintBar();

    void paint (juce::Graphics&) override;
    void resized() override;

    std::function<void()> onChange;
    juce::TextButton languageButton;
    juce::TextButton guideButton;
    juce::String hintEn, hintJp;
    juce::String idleEn, idleJp;
    bool japanese;
    bool guideOn = true;

private:
    void switchLanguage();
    void switchGuide();
    juce::String textToShow() const;
};
} // namespace ovui
