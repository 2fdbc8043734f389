/*
 * Checks that the embedded faces have a glyph for the characters the program draws. Each test
 * gathers a set of code points, from the hint catalogue, from string literals scanned out of the
 * source tree, or from a fixed sample, and asks for those whose outline equals the face's
 * missing-glyph box. An empty answer means full coverage, so a failure prints the missing
 * characters themselves. The last test shows that the box comparison can really detect a gap.
 */
#include "ui/Fonts.h"
#include "ui/HintCatalogue.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Lays the character out at the origin and serialises its path, so two characters give equal
// strings exactly when the face draws the same shape for both.
juce::String outlineOf (const juce::Font& font, juce::juce_wchar c)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, juce::String::charToString (c), 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);
    return path.toString();
}

/** Characters a face lacks are drawn with its missing-glyph box; return those of `text`. */
juce::String charactersDrawnAsBoxes (const juce::Font& font, const std::set<juce::juce_wchar>& characters)
{
    const auto box = outlineOf (font, 0xE000); // private use: no face maps it
    juce::String missing;
    // Spaces and control characters are skipped, since having no ink says nothing about coverage.
    for (auto c : characters)
        if (c > ' ' && outlineOf (font, c) == box)
            missing += juce::String::charToString (c);
    return missing;
}

void addCharacters (std::set<juce::juce_wchar>& set, const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        set.insert (*p);
}

/** Leaves `p` on the closing quote of the character literal it opens, so a '"' opens no string. */
juce::String::CharPointerType skipCharacterLiteral (juce::String::CharPointerType p)
{
    // A backslash also skips the character after it, so '\'' ends at its third quote. The newline
    // test keeps a stray apostrophe from swallowing the following lines.
    for (++p; ! p.isEmpty() && *p != '\'' && *p != '\n'; ++p)
        if (*p == '\\')
            ++p;
    return p;
}

/** Everything between double quotes in the program's UI sources: the texts it can draw. */
std::set<juce::juce_wchar> stringLiteralCharacters()
{
    std::set<juce::juce_wchar> characters;
    const juce::File root (VELTRANE_SOURCE_DIR);
    for (const auto* folder : { "ui", "editor" })
    {
        for (const auto& file : root.getChildFile (folder).findChildFiles (juce::File::findFiles, false, "*.cpp;*.h"))
        {
            // Literal state starts afresh for each file and is dropped at each newline, so an
            // unpaired quote affects one line at most.
            bool inLiteral = false;
            const auto text = file.loadFileAsString();
            for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            {
                // Stepping over the escaped character keeps \" from closing the literal early.
                if (*p == '\\' && inLiteral)
                    ++p;
                else if (*p == '\'' && ! inLiteral)
                    p = skipCharacterLiteral (p);
                else if (*p == '"')
                    inLiteral = ! inLiteral;
                else if (*p == '\n')
                    inLiteral = false;
                else if (inLiteral && *p > 0x7E)
                    characters.insert (*p);
            }
        }
    }
    return characters;
}

TEST (FontCoverage, EveryCatalogueTextDrawsInBothJapaneseWeights)
{
    std::set<juce::juce_wchar> characters;
    for (const auto& entry : ovui::kVeltraneHints)
    {
        addCharacters (characters, juce::String::fromUTF8 (entry.english));
        addCharacters (characters, juce::String::fromUTF8 (entry.japanese));
    }
    // Guards against a pass on a nearly empty set, which would have no missing characters to
    // report.
    ASSERT_GT (characters.size(), 200u);
    for (bool bold : { false, true })
        EXPECT_EQ (charactersDrawnAsBoxes (ovui::Fonts::get().sans (20.0f, bold, 0.0f), characters), "") << bold;
}

TEST (FontCoverage, EveryTextOfTheUiSourcesDrawsInBothJapaneseWeights)
{
    const auto characters = stringLiteralCharacters();
    // An empty scan, for instance from a wrong source folder, would otherwise pass without testing
    // a glyph.
    ASSERT_FALSE (characters.empty());
    for (bool bold : { false, true })
        EXPECT_EQ (charactersDrawnAsBoxes (ovui::Fonts::get().sans (20.0f, bold, 0.0f), characters), "") << bold;
}

TEST (FontCoverage, WhatAUserMayTypeDraws)
{
    std::set<juce::juce_wchar> characters;
    addCharacters (characters, juce::String::fromUTF8 ("あいうえおがぱアイウエオヴーｱｲｳ０１２３４５６７８９．，－＋"
                                                       "漢字東京大阪音量周波数減衰帯域幅倍速度"));
    for (bool bold : { false, true })
        EXPECT_EQ (charactersDrawnAsBoxes (ovui::Fonts::get().sans (20.0f, bold, 0.0f), characters), "") << bold;
}

TEST (FontCoverage, LatinFacesCoverAsciiAndTheSignsOfTheUiTexts)
{
    // Values and readouts are set in the Latin face, so its signs (dashes, dots) must be there too.
    std::set<juce::juce_wchar> characters;
    for (juce::juce_wchar c = 0x21; c < 0x7F; ++c)
        characters.insert (c);
    // An em dash (0x2014) is kept, while a hiragana letter such as 0x3042 is left to the Japanese
    // faces.
    for (auto c : stringLiteralCharacters())
        if (c < 0x2E80) // below the CJK blocks
            characters.insert (c);
    for (bool bold : { false, true })
        EXPECT_EQ (charactersDrawnAsBoxes (ovui::Fonts::get().grotesk (20.0f, bold, 0.0f), characters), "") << bold;
}

TEST (FontCoverage, TheBoxIsWhatAMissingCharacterLooksLike)
{
    const auto font = ovui::Fonts::get().grotesk (20.0f, false, 0.0f);
    // The Latin face lacks this kanji, so exactly that character must come back.
    EXPECT_EQ (charactersDrawnAsBoxes (font, { 0x6F22 }), juce::String::charToString (0x6F22));
    EXPECT_NE (outlineOf (font, 0xE000), "");
}
} // namespace
