/*
 * Draws buttons off screen through the toolkit's LookAndFeel and judges them by sampled pixels.
 * Most tests go through paintButton, which builds a fresh button per call, runs the look's two
 * paint methods on it and reduces the image to a ButtonPicture; the tests then compare pictures
 * across roles and across on, disabled, hover and press states. The toggle test renders the whole
 * component instead and samples the image itself. Sample positions are tied to the 90 by 28 button
 * size, so a change of size means moving them too.
 */
#include "ToolkitTestSupport.h"

#include "ui/Colours.h"
#include "ui/LookAndFeel.h"

namespace
{
using namespace ovui;
using test::near;

const auto kAccent = Colours::veltrane;
const auto kAccentText = juce::Colour (0xFF102030);

struct ButtonPicture
{
    juce::Colour fill;
    juce::Colour outline;
    juce::Colour text;
    // Counts pixels that stand out from the fill, so it grows with the weight of the label and can
    // stand in for a boldness check.
    int textPixels;
};

/** Paints a button the way the framework does and reads back its fill, outline and label. */
ButtonPicture paintButton (LookAndFeel& lf, const juce::var& role, bool on, bool enabled = true,
                           bool highlighted = false, bool down = false)
{
    juce::TextButton button ("DELTA");
    button.setLookAndFeel (&lf);
    button.setSize (90, 28);
    // A void role leaves the property unset, which is a different case from a role the look does
    // not recognise.
    if (! role.isVoid())
        button.getProperties().set ("ovRole", role);
    button.setToggleState (on, juce::dontSendNotification);
    button.setEnabled (enabled);

    juce::Image image (juce::Image::ARGB, 90, 28, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        lf.paintButton (g, button, highlighted, down);
        lf.paintButtonText (g, button);
    }
    button.setLookAndFeel (nullptr);

    // Column 1 at mid height lies on the outline and (4, 4) lies inside it, clear of the centred
    // label. The scan below keeps inside the outline too, or its pixels would count as text.
    ButtonPicture picture { image.getPixelAt (4, 4), image.getPixelAt (1, 14), {}, 0 };
    // Starting below zero makes the first pixel scanned set the text colour, even where it equals
    // the fill.
    int strongest = -1;
    for (int y = 4; y < 24; ++y)
    {
        for (int x = 6; x < 84; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const int distance = std::abs (c.getRed() - picture.fill.getRed())
                                 + std::abs (c.getGreen() - picture.fill.getGreen())
                                 + std::abs (c.getBlue() - picture.fill.getBlue());
            // The three channel differences are summed, so a pixel 25 away in each channel scores
            // 75 and counts, while one 15 away scores 45 and is passed over as a faint glyph edge.
            if (distance > 60)
                ++picture.textPixels;
            if (distance > strongest)
            {
                strongest = distance;
                picture.text = c;
            }
        }
    }
    return picture;
}

TEST (ButtonStyle, FillOutlineAndTextByRoleAndState)
{
    LookAndFeel lf (kAccent, kAccentText);
    struct Case
    {
        juce::var role;
        bool on;
        juce::Colour fill, outline, text;
    };
    const Case cases[] = {
        { {}, false, Colours::cream, Colours::ink, Colours::ink },
        { {}, true, Colours::ink, Colours::ink, Colours::cream },
        { "ink", true, Colours::ink, Colours::ink, Colours::cream },
        { "unknown", true, Colours::ink, Colours::ink, Colours::cream },
        { "accent", false, Colours::cream, Colours::ink, Colours::ink },
        { "accent", true, kAccent, kAccent, kAccentText },
        { "danger", false, Colours::cream, Colours::ink, Colours::ink },
        { "danger", true, kAccent, kAccent, kAccentText },
    };
    for (const auto& c : cases)
    {
        const auto picture = paintButton (lf, c.role, c.on);
        const auto name = c.role.toString() + (c.on ? " on" : " off");
        EXPECT_TRUE (near (picture.fill, c.fill)) << name << " fill " << picture.fill.toDisplayString (false);
        EXPECT_TRUE (near (picture.outline, c.outline, 40)) << name << " outline "
                                                            << picture.outline.toDisplayString (false);
        EXPECT_TRUE (near (picture.text, c.text, 12)) << name << " text " << picture.text.toDisplayString (false);
    }
}

TEST (ButtonStyle, OnlyADangerButtonThatIsOnHasABoldLabel)
{
    LookAndFeel lf (kAccent, kAccentText);
    const int accentOn = paintButton (lf, "accent", true).textPixels;
    // Both roles share fill and text colours when on, so only the glyph weight can change the
    // count. With 200 accent pixels the danger label needs more than 220.
    EXPECT_GT (paintButton (lf, "danger", true).textPixels, accentOn * 11 / 10);
    EXPECT_EQ (paintButton (lf, "danger", false).textPixels, paintButton (lf, "accent", false).textPixels);
}

TEST (ButtonStyle, DisabledButtonsAreGreyedWhateverTheirRole)
{
    LookAndFeel lf (kAccent, kAccentText);
    for (const char* role : { "ink", "accent", "danger" })
    {
        const auto on = paintButton (lf, role, true, false);
        // A disabled button that is on loses its accent or ink fill, while one that is off keeps
        // cream; the label is muted in both.
        EXPECT_TRUE (near (on.fill, Colours::hair)) << role;
        EXPECT_TRUE (near (on.outline, Colours::hair, 20)) << role;
        EXPECT_TRUE (near (on.text, Colours::mute, 12)) << role;

        const auto off = paintButton (lf, role, false, false);
        EXPECT_TRUE (near (off.fill, Colours::cream)) << role;
        EXPECT_TRUE (near (off.text, Colours::mute, 12)) << role;
    }
}

TEST (ButtonStyle, HoverAndPressTintOnlyButtonsThatAreOff)
{
    LookAndFeel lf (kAccent, kAccentText);
    const auto hover = paintButton (lf, "accent", false, true, true, false).fill;
    // Highlighted and down are both set, and the stronger press tint must win over the hover tint.
    const auto press = paintButton (lf, "accent", false, true, true, true).fill;
    // Hover moves cream 31/255, about 12 %, towards the accent; press moves it 56/255, about 22 %.
    EXPECT_TRUE (near (hover, Colours::cream.interpolatedWith (kAccent, 0x1F / 255.0f), 3));
    EXPECT_TRUE (near (press, Colours::cream.interpolatedWith (kAccent, 0x38 / 255.0f), 3));

    EXPECT_EQ (paintButton (lf, "accent", true, true, true, true).fill, paintButton (lf, "accent", true).fill);
    EXPECT_EQ (paintButton (lf, "ink", true, true, true, false).fill, paintButton (lf, "ink", true).fill);
}

TEST (ButtonStyle, ToggleButtonsAreBoxedTextButtonsWithoutATick)
{
    LookAndFeel lf (kAccent, kAccentText);
    juce::ToggleButton toggle ("GRID");
    toggle.setLookAndFeel (&lf);
    toggle.setSize (90, 28);
    toggle.setToggleState (true, juce::dontSendNotification);
    const auto image = test::render (toggle);
    toggle.setLookAndFeel (nullptr);

    EXPECT_TRUE (near (image.getPixelAt (4, 4), Colours::ink));
    // Mirrors (4, 4) in the opposite corner, so the fill has to span the whole component.
    EXPECT_TRUE (near (image.getPixelAt (86, 24), Colours::ink));
    // The label is centred: its ink lies symmetrically about the middle.
    const auto text = test::inkBounds (image, { 6, 4, 78, 20 }, Colours::ink, 60);
    EXPECT_NEAR (text.getCentreX(), 45, 2);
}
} // namespace
