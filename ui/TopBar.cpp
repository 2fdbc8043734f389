/*
 * Lays out the bar and paints its status text. resized() cuts the bounds from both ends and keeps
 * the middle as statusArea, which paint() then draws in. The preset and bypass components are
 * plain pointers that are positioned here but not added as children or deleted.
 */
#include "ui/TopBar.h"

#include "ui/AccentLookup.h"
#include "ui/Colours.h"
#include "ui/Fonts.h"

namespace ovui
{
TopBar::TopBar()
{
    for (auto* slot : { &aButton, &bButton })
    {
        slot->getProperties().set ("ovRole", "ink");
        // A click leaves the toggle state alone, so the lit slot changes only when other code sets
        // it.
        slot->setClickingTogglesState (false);
    }

    aButton.setTooltip ("Recall the A setting");
    bButton.setTooltip ("Recall the B setting");
    copyButton.setTooltip ("Copy the selected setting to the other slot");
    detailButton.setTooltip ("Show or hide the detailed controls");

    for (auto* button : { &aButton, &bButton, &copyButton, &detailButton })
        addAndMakeVisible (button);
}

void TopBar::setStatus (const juce::String& text, bool highlight)
{
    if (text == status && highlight == statusHighlight)
        return;
    status = text;
    statusHighlight = highlight;
    repaint();
}

void TopBar::resized()
{
    auto r = getLocalBounds();
    // Without a preset component no width is reserved, and the A button starts at x = 10.
    if (presetSlot != nullptr)
        presetSlot->setBounds (r.removeFromLeft (std::min (230, r.getWidth())));
    r.removeFromLeft (10);
    aButton.setBounds (r.removeFromLeft (34));
    // One pixel of overlap joins the two outlines into one control.
    bButton.setBounds (r.removeFromLeft (34).translated (-1, 0));
    r.removeFromLeft (6);
    copyButton.setBounds (r.removeFromLeft (58));

    detailButton.setBounds (r.removeFromRight (92));
    r.removeFromRight (8);
    if (bypassSlot != nullptr)
        bypassSlot->setBounds (r.removeFromRight (86));

    // At a width of 800 with both slots set, 372 pixels go on the left and 186 on the right, so
    // this spans 384 to 602.
    statusArea = r.reduced (12, 0);
}

void TopBar::paint (juce::Graphics& g)
{
    if (status.isEmpty())
        return;

    const auto font = Fonts::get().sans (11.5f, statusHighlight, 0.1f);
    g.setFont (font);

    if (! statusHighlight)
    {
        g.setColour (Colours::mute);
        g.drawText (status, statusArea, juce::Justification::centredRight, true);
        return;
    }

    // Ten pixels of padding on each side; the right edge is fixed, so longer text grows the badge
    // leftwards.
    const float badgeWidth = font.getStringWidthFloat (status) + 20.0f;
    const auto area = statusArea.toFloat();
    const juce::Rectangle<float> badge (area.getRight() - badgeWidth, area.getY(), badgeWidth, area.getHeight());
    if (auto colours = toolkitAccent (*this))
    {
        g.setColour (colours->accent);
        g.fillRect (badge);
        g.setColour (colours->accentText);
    }
    g.drawText (status, badge, juce::Justification::centred, false);
}
} // namespace ovui
