#include "plugin/PluginProcessor.h"

#include "plugin/Parameters.h"

OrvaleVeltraneProcessor::OrvaleVeltraneProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMETERS", velt::createParameterLayout())
{
    lastPresetIndex = currentPresetIndex();
    appliedPresetIndex = currentPresetIndex();
    presetListener = std::make_unique<PresetListener> (*this);
    startTimer (kPresetTimerMilliseconds);
}

OrvaleVeltraneProcessor::~OrvaleVeltraneProcessor()
{
    presetListener.reset();
    cancelPendingUpdate();
    stopTimer();
}

const juce::String OrvaleVeltraneProcessor::getName() const { return "Orvale Veltrane"; }
double OrvaleVeltraneProcessor::getTailLengthSeconds() const { return 0.05; }
bool OrvaleVeltraneProcessor::acceptsMidi() const { return false; }
bool OrvaleVeltraneProcessor::producesMidi() const { return false; }
bool OrvaleVeltraneProcessor::isMidiEffect() const { return false; }
bool OrvaleVeltraneProcessor::hasEditor() const { return true; }
int OrvaleVeltraneProcessor::getNumPrograms() { return 1; }
int OrvaleVeltraneProcessor::getCurrentProgram() { return 0; }
void OrvaleVeltraneProcessor::setCurrentProgram (int) {}
const juce::String OrvaleVeltraneProcessor::getProgramName (int) { return {}; }
void OrvaleVeltraneProcessor::changeProgramName (int, const juce::String&) {}

juce::AudioProcessorEditor* OrvaleVeltraneProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool OrvaleVeltraneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();
    return ! input.isDisabled() && ! output.isDisabled() && input == output
           && input.size() <= kMaxChannels;
}

void OrvaleVeltraneProcessor::releaseResources() {}

void OrvaleVeltraneProcessor::prepareToPlay (double, int)
{
    if (getLatencySamples() != kLatencySamples)
        setLatencySamples (kLatencySamples);

    const int channels = getTotalNumOutputChannels();
    hostBypassDelay.prepare (channels, kLatencySamples + 1);
    extraChannelDelay.prepare (channels, kLatencySamples + 1);
}

void OrvaleVeltraneProcessor::delayChannels (velt::PassThroughDelay& delay, juce::AudioBuffer<float>& buffer,
                                             int firstChannel)
{
    if (! delay.isUsable() || buffer.getNumSamples() <= 0)
        return;

    const int channels = std::min (buffer.getNumChannels(), delay.getNumRings());
    const int latency = std::min (kLatencySamples, delay.getRingLength() - 1);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        for (int c = firstChannel; c < channels; ++c)
        {
            delay.write (c, buffer.getSample (c, i));
            buffer.setSample (c, i, delay.readDelayed (c, latency));
        }
        delay.advance();
    }
    buffer.setNotClear();
}

void OrvaleVeltraneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    for (int c = getTotalNumInputChannels(); c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());
    delayChannels (extraChannelDelay, buffer, 0);
}

void OrvaleVeltraneProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    for (int c = getTotalNumInputChannels(); c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());
    delayChannels (hostBypassDelay, buffer, 0);
}

int OrvaleVeltraneProcessor::currentPresetIndex() const noexcept
{
    return parameterReader.presetIndex();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrvaleVeltraneProcessor();
}
