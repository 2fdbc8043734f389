#include "tests/plugin/ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** A processor negotiated to a layout and prepared, as a host sets one up. */
struct PreparedProcessor
{
    explicit PreparedProcessor (const juce::AudioChannelSet& set, double rate = 48000.0)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        EXPECT_TRUE (processor.setBusesLayout (layout));
        processor.prepareToPlay (rate, 512);
    }

    OrvaleVeltraneProcessor processor;
    juce::MidiBuffer midi;
};

juce::AudioBuffer<float> impulseOn (int channels, int channel, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    buffer.clear();
    buffer.setSample (channel, 0, 1.0f);
    return buffer;
}

juce::AudioBuffer<float> noise (int samples, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (2, samples);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);
    return buffer;
}

void processInBlocks (PreparedProcessor& p, juce::AudioBuffer<float>& audio, int blockSize)
{
    for (int first = 0; first < audio.getNumSamples(); first += blockSize)
    {
        const int n = std::min (blockSize, audio.getNumSamples() - first);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, first, n);
        p.processor.processBlock (block, p.midi);
    }
}

void expectImpulseAt128 (const juce::AudioBuffer<float>& buffer, int channel)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        ASSERT_EQ (buffer.getSample (channel, i), i == 128 ? 1.0f : 0.0f) << "channel " << channel << " sample " << i;
}
} // namespace

TEST (ProcessorAudio, ChannelsBeyondTheSecondPassThroughDelayed)
{
    for (int channel : { 2, 3 })
    {
        PreparedProcessor p (juce::AudioChannelSet::discreteChannels (4));
        auto buffer = impulseOn (4, channel, 512);
        p.processor.processBlock (buffer, p.midi);
        expectImpulseAt128 (buffer, channel);
        EXPECT_EQ (p.processor.meters.moreThanStereo.load(), 1);
    }
}

TEST (ProcessorAudio, MonoIsDelayedByTheReportedLatency)
{
    PreparedProcessor p (juce::AudioChannelSet::mono());
    EXPECT_EQ (p.processor.getLatencySamples(), 128);
    auto buffer = impulseOn (1, 0, 512);
    p.processor.processBlock (buffer, p.midi);
    expectImpulseAt128 (buffer, 0);
}

TEST (ProcessorAudio, HostBypassDelaysEveryChannelAndSwitchesWithoutAGap)
{
    PreparedProcessor single (juce::AudioChannelSet::stereo());
    auto impulse = impulseOn (2, 0, 512);
    single.processor.processBlockBypassed (impulse, single.midi);
    expectImpulseAt128 (impulse, 0);

    // The internal bypass and the host's bypass both give the input 128 samples late, so
    // alternating between them must give one unbroken delayed signal.
    PreparedProcessor p (juce::AudioChannelSet::stereo());
    setAsHost (p.processor, "bypass", 1.0f);
    juce::Random random (9);
    std::vector<float> input, output;
    for (int block = 0; block < 12; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 100);
        for (int i = 0; i < 100; ++i)
        {
            const float x = random.nextFloat() - 0.5f;
            input.push_back (x);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        if (block % 3 == 1)
            p.processor.processBlockBypassed (buffer, p.midi);
        else
            p.processor.processBlock (buffer, p.midi);
        for (int i = 0; i < 100; ++i)
            output.push_back (buffer.getSample (0, i));
    }
    for (size_t i = 128; i < output.size(); ++i)
        ASSERT_EQ (output[i], input[i - 128]) << i;
}

TEST (ProcessorAudio, EmptyBufferChangesAndPublishesNothing)
{
    PreparedProcessor p (juce::AudioChannelSet::stereo());
    p.processor.meters.gridHfDb = 7.0f;
    juce::AudioBuffer<float> empty (2, 0);
    p.processor.processBlock (empty, p.midi);
    EXPECT_EQ (p.processor.meters.gridHfDb.load(), 7.0f);
}

TEST (ProcessorAudio, PreparationPublishesRateAndLatency)
{
    PreparedProcessor p (juce::AudioChannelSet::stereo(), 44100.0);
    EXPECT_EQ (p.processor.meters.sampleRate.load(), 44100.0f);
    EXPECT_EQ (p.processor.meters.latencySamples.load(), 128);
    EXPECT_EQ (p.processor.meters.inputLoudness.load(), -120.0f);
}

TEST (ProcessorAudio, AutomatedPresetIsHeardInTheVeryNextBlock)
{
    PreparedProcessor p (juce::AudioChannelSet::stereo());
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    setAsHost (p.processor, "preset", 2.0f);
    p.processor.processBlock (buffer, p.midi);
    EXPECT_EQ (p.processor.engine.getParameters().grid.startHarmonic, 3.0f);
    EXPECT_FALSE (p.processor.engine.getParameters().tape.on);

    // From then on the live parameters rule, whether or not the message thread has caught up.
    setAsHost (p.processor, "gridThreshold", 21.0f);
    p.processor.processBlock (buffer, p.midi);
    EXPECT_EQ (p.processor.engine.getParameters().grid.thresholdDb, 21.0f);
}

TEST (ProcessorAudio, AnOfflineRenderComesOutAsFromAFreshProcessorWhateverPlayedBefore)
{
    PreparedProcessor fresh (juce::AudioChannelSet::stereo()), played (juce::AudioChannelSet::stereo());
    auto before = noise (48000, 1);
    processInBlocks (played, before, 512);

    // As an LV2 host does it: the free-wheeling port turns on between two blocks.
    auto fromFresh = noise (8192, 2), fromPlayed = fromFresh;
    fresh.processor.setNonRealtime (true);
    played.processor.setNonRealtime (true);
    processInBlocks (fresh, fromFresh, 1024);
    processInBlocks (played, fromPlayed, 1024);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < fromFresh.getNumSamples(); ++i)
            ASSERT_EQ (fromPlayed.getSample (c, i), fromFresh.getSample (c, i)) << "channel " << c << " sample " << i;
}
