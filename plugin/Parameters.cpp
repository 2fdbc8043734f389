#include "plugin/Parameters.h"

namespace velt
{
namespace
{
    // Puts 7000 Hz at the middle of the 4500..10000 Hz range: ln(0.5) / ln(2500 / 5500).
    constexpr float kDeEssFreqSkew = 0.8791182f;

    juce::AudioParameterFloatAttributes numberAttributes (const juce::String& unit, int decimals)
    {
        return juce::AudioParameterFloatAttributes()
            .withLabel (unit)
            .withStringFromValueFunction ([unit, decimals] (float value, int /*maximumLength*/)
                                          {
                                              juce::String text (value, decimals);
                                              return unit.isEmpty() ? text : text + " " + unit;
                                          });
    }

    std::unique_ptr<juce::AudioParameterFloat> floatParam (const char* id, const juce::String& name,
                                                           juce::NormalisableRange<float> range,
                                                           float defaultValue, const juce::String& unit,
                                                           int decimals)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID (id, 1), name, range,
                                                            defaultValue, numberAttributes (unit, decimals));
    }

    juce::NormalisableRange<float> range (float start, float end, float interval, float skew = 1.0f)
    {
        return { start, end, interval, skew };
    }

    std::unique_ptr<juce::AudioParameterBool> boolParam (const char* id, const juce::String& name, bool defaultValue)
    {
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID (id, 1), name, defaultValue);
    }

    std::unique_ptr<juce::AudioParameterChoice> choiceParam (const char* id, const juce::String& name,
                                                             const juce::StringArray& choices, int defaultIndex)
    {
        return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID (id, 1), name, choices, defaultIndex);
    }
} // namespace

juce::StringArray presetChoices()
{
    return { "AI Stream Ready", "Suno Grid Clean", "Sibilance Focus", "Analog Master", "Custom" };
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (choiceParam ("preset", "Preset", presetChoices(), 0),
                boolParam ("deClip", "De-Clipper", false),
                boolParam ("gridOn", "Grid EQ On", true),
                choiceParam ("gridF0", "Grid Fundamental",
                             { "344.53 Hz (44.1k/128)", "375.00 Hz (48k/128)", "86.13 Hz (44.1k/512)" }, 0),
                floatParam ("gridStart", "Start Harmonic", range (1.0f, 20.0f, 1.0f), 1.0f, {}, 0),
                choiceParam ("gridWidthMode", "Width Mode", { "Fixed BW (Hz)", "Fixed Q" }, 0),
                floatParam ("gridBandwidth", "Notch Width", range (1.0f, 200.0f, 0.1f), 10.0f, "Hz", 1),
                floatParam ("gridQ", "Grid Q", range (2.0f, 100.0f, 0.1f), 40.0f, {}, 1),
                floatParam ("gridThreshold", "Grid Threshold", range (0.0f, 40.0f, 0.1f), 4.0f, "dB", 1),
                floatParam ("gridMaxCut", "Grid Max Cut", range (0.0f, 40.0f, 0.1f), 12.0f, "dB", 1),
                floatParam ("gridSpeed", "Grid Speed", range (0.1f, 10.0f, 0.01f), 1.0f, "x", 2),
                floatParam ("gridHold", "Grid Hold", range (10.0f, 300.0f, 1.0f), 60.0f, "ms", 0));

    layout.add (boolParam ("deEssOn", "De-Esser On", true),
                floatParam ("deEssThreshold", "De-Esser Threshold", range (-40.0f, 0.0f, 0.1f), -24.0f, "dB", 1),
                floatParam ("deEssFreq", "De-Esser Center", range (4500.0f, 10000.0f, 1.0f, kDeEssFreqSkew), 7000.0f, "Hz", 0),
                floatParam ("deEssDepth", "De-Esser Depth", range (0.0f, 20.0f, 0.1f), 5.0f, "dB", 1),
                boolParam ("lpfOn", "Low Pass On", true),
                floatParam ("lpfFreq", "Low Pass Freq", range (12000.0f, 20000.0f, 1.0f), 16000.0f, "Hz", 0),
                choiceParam ("lpfSlope", "Low Pass Slope", { "6 dB/oct", "12 dB/oct" }, 1),
                boolParam ("transformerOn", "Transformer On", true),
                choiceParam ("transformerType", "Transformer Type", { "Lundahl", "Studer NTL1", "Studer NTM4" }, 1),
                floatParam ("transformerDrive", "Transformer Drive", range (0.0f, 100.0f, 0.1f), 25.0f, "%", 0),
                boolParam ("tapeOn", "Tape On", true),
                choiceParam ("tapeSpeed", "Tape Speed", { "15 IPS", "30 IPS" }, 0),
                floatParam ("tapeDrive", "Tape Drive", range (0.0f, 100.0f, 0.1f), 20.0f, "%", 0));

    layout.add (boolParam ("eqOn", "EQ On", true),
                floatParam ("eqLowFreq", "EQ Low Freq", range (50.0f, 250.0f, 1.0f, 0.5f), 100.0f, "Hz", 0),
                floatParam ("eqLowGain", "EQ Low Gain", range (-6.0f, 6.0f, 0.1f), 0.0f, "dB", 1),
                floatParam ("eqHighFreq", "EQ High Freq", range (4000.0f, 16000.0f, 1.0f), 10000.0f, "Hz", 0),
                floatParam ("eqHighGain", "EQ High Gain", range (-6.0f, 6.0f, 0.1f), 0.0f, "dB", 1),
                boolParam ("restoreOn", "Harmonic Restore", false),
                floatParam ("restoreAmount", "Harmonic Restore Amount", range (0.0f, 100.0f, 1.0f), 35.0f, "%", 0),
                floatParam ("totalCap", "Total Attenuation Cap", range (3.0f, 24.0f, 0.1f), 10.0f, "dB", 1),
                floatParam ("outputTrim", "Output Trim", range (-12.0f, 12.0f, 0.1f), 0.0f, "dB", 1),
                boolParam ("bypass", "Internal Bypass", false),
                boolParam ("deltaListen", "Delta Listen", false));

    return layout;
}
} // namespace velt
