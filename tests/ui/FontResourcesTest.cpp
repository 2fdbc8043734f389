/*
 * Tests the embedded font data at two levels. The resource tests look faces up by their generated
 * names and compare names and bytes with the font files on disk. The font tests then check that
 * the shared Fonts object turns those resources into the right family, weight, height and kerning,
 * and that it hands out one typeface per face rather than loading it again for each request.
 */
#include "ui/Fonts.h"

#include <OvFontData.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
juce::File embeddedFace (const char* fileName)
{
    return juce::File (VELTRANE_FONT_DIR).getChildFile (fileName);
}

TEST (FontResources, UnknownNamesGiveNothing)
{
    // The cast gives the braced list one element type, as a bare nullptr beside string literals
    // would not deduce. The other names are near misses: wrong case, or no _ttf suffix.
    for (const char* name : { (const char*) nullptr, "", "Unknown", "spacegroteskbold_ttf", "SpaceGroteskBold" })
    {
        // Starts at a non-zero value so that the zero written on a miss can be told from an
        // untouched variable.
        int size = 1234;
        EXPECT_EQ (OvFontData::getNamedResource (name, size), nullptr) << (name ? name : "null");
        EXPECT_EQ (size, 0);
    }
}

TEST (FontResources, KnownNameGivesTheWholeFile)
{
    int size = 0;
    const char* data = OvFontData::getNamedResource ("SpaceGroteskBold_ttf", size);
    juce::MemoryBlock file;
    // These three assertions stop the test before memcmp could read through a null pointer or past
    // the end of the shorter block.
    ASSERT_TRUE (embeddedFace ("SpaceGrotesk-Bold.ttf").loadFileAsData (file));
    ASSERT_NE (data, nullptr);
    ASSERT_EQ ((size_t) size, file.getSize());
    EXPECT_EQ (std::memcmp (data, file.getData(), file.getSize()), 0);
}

TEST (FontResources, TablesListTheFourFacesInOrder)
{
    const char* names[] = { "NotoSansJPRegular_ttf", "NotoSansJPBold_ttf", "SpaceGroteskMedium_ttf",
                            "SpaceGroteskBold_ttf" };
    const char* files[] = { "NotoSansJP-Regular.ttf", "NotoSansJP-Bold.ttf", "SpaceGrotesk-Medium.ttf",
                            "SpaceGrotesk-Bold.ttf" };
    // Must hold before the loop, which indexes both tables up to 3.
    ASSERT_EQ (OvFontData::namedResourceListSize, 4);
    for (int i = 0; i < 4; ++i)
    {
        // Compares the characters, since the expected literals and the table entries need not
        // share addresses.
        EXPECT_STREQ (OvFontData::namedResourceList[i], names[i]);
        EXPECT_STREQ (OvFontData::originalFilenames[i], files[i]);
        EXPECT_STREQ (OvFontData::getNamedResourceOriginalFilename (names[i]), files[i]);
    }
}

TEST (FontResources, OriginalFileNameLookupIsCaseSensitive)
{
    EXPECT_EQ (OvFontData::getNamedResourceOriginalFilename ("notosansjpbold_ttf"), nullptr);
    EXPECT_EQ (OvFontData::getNamedResourceOriginalFilename ("NotoSansJPBold"), nullptr);
}

TEST (Fonts, FamiliesAndWeights)
{
    const auto& fonts = ovui::Fonts::get();
    struct Case
    {
        juce::Font font;
        const char* family;
        const char* weight;
    };
    const Case cases[] = {
        { fonts.sans (12.0f, false, 0.0f), "Noto Sans JP", "Regular" },
        { fonts.sans (12.0f, true, 0.0f), "Noto Sans JP", "Bold" },
        { fonts.grotesk (12.0f, false, 0.0f), "Space Grotesk", "Medium" },
        { fonts.grotesk (12.0f, true, 0.0f), "Space Grotesk", "Bold" },
    };
    for (const auto& c : cases)
    {
        auto* typeface = c.font.getTypefacePtr().get();
        ASSERT_NE (typeface, nullptr);
        // Name and style are joined because the weight may be reported in either one.
        const auto description = typeface->getName() + " " + typeface->getStyle();
        EXPECT_TRUE (description.contains (c.family)) << description;
        EXPECT_TRUE (description.contains (c.weight)) << description;
    }
}

TEST (Fonts, HeightAndKerningAsAsked)
{
    const auto font = ovui::Fonts::get().sans (13.0f, true, 0.18f);
    EXPECT_FLOAT_EQ (font.getHeight(), 13.0f);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.18f);

    const auto plain = ovui::Fonts::get().grotesk (20.0f, false, 0.0f);
    const auto spaced = ovui::Fonts::get().grotesk (20.0f, false, 0.1f);
    // Each of the four gaps and the trailing advance gains a tenth of the height.
    EXPECT_NEAR (spaced.getStringWidthFloat ("ABCDE") - plain.getStringWidthFloat ("ABCDE"), 5 * 2.0f, 0.01f);
}

TEST (Fonts, OneInstancePerProcess)
{
    EXPECT_EQ (&ovui::Fonts::get(), &ovui::Fonts::get());
    // Height and kerning belong to the font, not the typeface, so both requests must give the same
    // typeface pointer.
    EXPECT_EQ (ovui::Fonts::get().sans (10.0f, false, 0.0f).getTypefacePtr(),
               ovui::Fonts::get().sans (30.0f, false, 0.5f).getTypefacePtr());
}
} // namespace
