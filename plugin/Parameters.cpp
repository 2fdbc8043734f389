/*
 * Builds one JUCE parameter from each row of kParameterTable and adds them, in table order, to the
 * layout the processor constructs apvts from. A row's kind picks the parameter class, and the rest
 * of the row supplies the name, default and range or texts. The preset names come from the same
 * table, so the choices of the `preset` parameter and the program names the host asks for stay the
 * same list.
 */
#include "plugin/Parameters.h"

#include "plugin/ParameterTable.h"

namespace velt
{
namespace
{
    // Two rows with the same ID get the same answer from parameterIndex, so at least one of them
    // does not get its own index back and the build stops.
    constexpr bool idsAreDistinct()
    {
        for (size_t i = 0; i < kParameterCount; ++i)
            if (parameterIndex (kParameterTable[i].id) != static_cast<int> (i))
                return false;
        return true;
    }
    static_assert (idsAreDistinct(), "a host, a saved state and a preset tell parameters apart by ID alone");

    juce::AudioParameterFloatAttributes numberAttributes (const juce::String& unit, int decimals)
    {
        return juce::AudioParameterFloatAttributes()
            .withLabel (unit)
            .withStringFromValueFunction ([unit, decimals] (float value, int /*maximumLength*/)
                                          {
                                              // With one decimal, 3 reads "3.0 dB" when the unit
                                              // is "dB" and plain "3.0" when there is none.
                                              juce::String text (value, decimals);
                                              return unit.isEmpty() ? text : text + " " + unit;
                                          });
    }

    juce::StringArray choiceTexts (const ParameterRow& row)
    {
        juce::StringArray texts;
        for (int i = 0; i < row.numChoices(); ++i)
            texts.add (row.choices[static_cast<size_t> (i)]);
        return texts;
    }

    std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterRow& row)
    {
        // Every version hint is 1, the new parameters' too: none of the formats built reads it.
        const juce::ParameterID id (row.id, 1);
        switch (row.kind)
        {
            case ParameterKind::number:
                return std::make_unique<juce::AudioParameterFloat> (
                    id, row.name, juce::NormalisableRange<float> { row.start, row.end, row.step, row.skew },
                    row.defaultValue, numberAttributes (row.unit, row.decimals));
            case ParameterKind::toggle:
                return std::make_unique<juce::AudioParameterBool> (id, row.name, row.defaultValue > 0.5f);
            // The default is an index into the texts held as a float, so 2.0 selects the third.
            case ParameterKind::choice:
                return std::make_unique<juce::AudioParameterChoice> (id, row.name, choiceTexts (row),
                                                                     static_cast<int> (row.defaultValue));
        }
        return {};
    }
} // namespace

juce::StringArray presetChoices() { return choiceTexts (kParameterTable[parameterIndex ("preset")]); }

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& row : kParameterTable)
        layout.add (makeParameter (row));
    return layout;
}
} // namespace velt
