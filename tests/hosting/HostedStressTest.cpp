#include "tests/hosting/HostedPlugin.h"

#include <gtest/gtest.h>

using hosting::Format;

namespace
{
constexpr int kLatency = 128;
constexpr int kMaximumBlock = 8192;
constexpr double kRates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0 };

// Single samples, the maximum, an empty call and sizes that change every block.
constexpr int kBlockSizes[] = { 1, 8192, 0, 7, 128, 4096, 3, 1000, 0, 2, 8191, 129, 64, 1, 5000, 511, 33, 8192 };

bool finite (const juce::AudioBuffer<float>& buffer, int samples)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < samples; ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

/** Plays loud noise in the changing block sizes; false at the first block that is not finite. */
bool playsFinite (juce::AudioPluginInstance& instance, juce::uint32 seed)
{
    const auto noise = hosting::makeNoise (2, kMaximumBlock, seed);
    juce::AudioBuffer<float> buffer (2, kMaximumBlock);
    juce::MidiBuffer midi;
    for (int size : kBlockSizes)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, noise, c, 0, size);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, size);
        instance.processBlock (block, midi);
        if (! finite (block, size))
            return false;
    }
    return true;
}

/** The latency the host knows once it has handled the plug-in's notifications. */
int reportedLatency (juce::AudioPluginInstance& instance)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    return instance.getLatencySamples();
}

class HostedStress : public testing::TestWithParam<Format>
{
};
} // namespace

TEST_P (HostedStress, EveryRateAndBlockSizeStaysFiniteWithTheLatencyTrue)
{
    hosting::HostedPlugin plugin (GetParam(), 48000.0, kMaximumBlock);
    ASSERT_NE (plugin.instance, nullptr) << plugin.error;
    for (double rate : kRates)
    {
        SCOPED_TRACE (rate);
        // Hosts prepare twice in a row and release between runs; neither may disturb the next run.
        plugin->prepareToPlay (rate, kMaximumBlock);
        plugin->prepareToPlay (rate, kMaximumBlock);
        EXPECT_TRUE (playsFinite (*plugin, 1));
        EXPECT_EQ (reportedLatency (*plugin), kLatency);
        plugin->releaseResources();

        plugin->prepareToPlay (rate, kMaximumBlock);
        EXPECT_TRUE (playsFinite (*plugin, 2));
        EXPECT_EQ (reportedLatency (*plugin), kLatency);
        plugin->releaseResources();
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedStress, testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& info) { return std::string (hosting::nameOf (info.param)); });
