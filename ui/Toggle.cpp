/*
 * Ties a button's colour role, tooltip and state to one parameter.
 */
#include "ui/Toggle.h"

namespace ovui
{
Toggle::Toggle (juce::AudioProcessorValueTreeState& apvts, const juce::String& paramID, const juce::String& label,
                const juce::String& role)
    : juce::ToggleButton (label)
{
    getProperties().set ("ovRole", role);

    const auto* parameter = apvts.getParameter (paramID);
    setTooltip (label + "  |  " + (parameter != nullptr ? parameter->getName (80) : juce::String()));

    // Being a member, it is destroyed before the ToggleButton base, so it detaches while the
    // button still exists.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (apvts, paramID, *this);
}

Toggle::~Toggle() = default;
} // namespace ovui
