/*
 * Tests the lookup from an id to its English and Japanese hint, both for single ids and across the
 * whole catalogue. The last test walks the real parameter layout through ParameterHost, so a
 * parameter added without a hint fails here.
 */
#include "ToolkitTestSupport.h"

#include "ui/HintCatalogue.h"

#include <set>

namespace
{
TEST (HintCatalogue, KnownIdGivesBothTexts)
{
    juce::String english, japanese;
    ASSERT_TRUE (ovui::hintFor ("gridQ", english, japanese));
    EXPECT_EQ (english, "Band Q when the width law is Fixed Q, 2-100.");
    EXPECT_EQ (japanese, juce::String::fromUTF8 ("バンド幅が Q 固定のときの Q（2〜100）。"));
}

TEST (HintCatalogue, LookupIsExactAndLeavesTheOutputsAloneOnAMiss)
{
    // Near misses: wrong case, an unlisted action, nothing, a trailing space, and the action
    // prefix alone.
    for (const char* id : { "GridQ", "act:module", "", "gridQ ", "act:" })
    {
        juce::String english ("before"), japanese ("vorher");
        EXPECT_FALSE (ovui::hintFor (id, english, japanese)) << id;
        EXPECT_EQ (english, "before");
        EXPECT_EQ (japanese, "vorher");
    }
}

TEST (HintCatalogue, ParameterAndActionBypassAreDifferentRows)
{
    juce::String parameterEn, parameterJa, actionEn, actionJa;
    ASSERT_TRUE (ovui::hintFor ("bypass", parameterEn, parameterJa));
    ASSERT_TRUE (ovui::hintFor ("act:bypass", actionEn, actionJa));
    EXPECT_NE (parameterEn, actionEn);
}

TEST (HintCatalogue, EveryParameterHasAUniqueRow)
{
    // Holding strings rather than pointers makes the duplicate check compare the text of the ids.
    std::set<juce::String> ids;
    for (const auto& entry : ovui::kVeltraneHints)
        EXPECT_TRUE (ids.insert (entry.id).second) << entry.id;

    ovui::test::ParameterHost host;
    for (auto* parameter : host.getParameters())
    {
        // The base parameter type does not expose this id, hence the cast.
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->getParameterID();
        juce::String english, japanese;
        EXPECT_TRUE (ovui::hintFor (id, english, japanese)) << id;
        EXPECT_TRUE (english.isNotEmpty() && japanese.isNotEmpty()) << id;
    }
}
} // namespace
