#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace ovui
{
/** The four embedded typefaces, loaded once per process. */
class Fonts
{
public:
    static const Fonts& get();

    /** Noto Sans JP, Bold or Regular. */
    juce::Font sans (float height, bool bold, float kerning) const;

    /** Space Grotesk, Bold or Medium (the family is embedded without a Regular weight). */
    juce::Font grotesk (float height, bool bold, float kerning) const;

private:
    Fonts();

    enum Slot { sansRegular, sansBold, groteskMedium, groteskBold };
    std::array<juce::Typeface::Ptr, 4> typefaces;
};
} // namespace ovui
