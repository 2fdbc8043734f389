#include "tests/hosting/HostedPlugin.h"
#include "tests/realtime/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using hosting::Format;

namespace
{
constexpr int kMaximumBlock = 2048;
const std::vector<int> kChangingSizes { 512, 1, 7, 128, 2048, 0, 333, 64, 1999, 2, 1024, 129 };

// JUCE 7.0.5's LV2 wrapper resizes its own buffer to each block and reallocates whenever a block
// is longer than the one before, so through LV2 only a steady block size is free of allocation.
const std::vector<int> kSteadySize { 512 };

/** Allocations on the host's audio thread while the plug-in plays blocks of changing size with
    a parameter moving on each block, as automation arrives. */
std::size_t allocationsWhilePlaying (juce::AudioPluginInstance& instance, int channels, const std::vector<int>& sizes)
{
    juce::AudioBuffer<float> storage (channels, kMaximumBlock);
    const auto noise = hosting::makeNoise (channels, kMaximumBlock, 4);
    juce::MidiBuffer midi;
    auto& parameters = instance.getParameters();

    const auto play = [&] (int block) {
        const int size = sizes[static_cast<size_t> (block) % sizes.size()];
        for (int c = 0; c < channels; ++c)
            storage.copyFrom (c, 0, noise, c, 0, size);
        juce::AudioBuffer<float> buffer (storage.getArrayOfWritePointers(), channels, size);
        parameters[block % parameters.size()]->setValue (static_cast<float> (block % 5) / 4.0f);
        instance.processBlock (buffer, midi);
    };

    std::size_t allocations = 0;
    std::atomic<bool> finished { false };
    std::thread audio ([&] {
        // The first pass is left uncounted: the hosting side sizes its own channel lists on first
        // use, and glibc sets up a loaded library's thread-locals on a thread's first access.
        // Neither recurs, and neither is the plug-in's doing.
        int block = 0;
        for (; block < static_cast<int> (std::size (kChangingSizes)); ++block)
            play (block);
        allocation::ScopedCount counting;
        for (; block < 120; ++block)
            play (block);
        allocations = counting.count();
        finished = true;
    });
    while (! finished)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    audio.join();
    return allocations;
}

class HostedAllocation : public testing::TestWithParam<Format>
{
};
} // namespace

TEST_P (HostedAllocation, TheAudioThreadNeverAllocatesThroughTheWrapper)
{
    for (const auto& set : hosting::layoutsOf (GetParam()))
    {
        hosting::HostedPlugin plugin (GetParam(), 48000.0, kMaximumBlock);
        ASSERT_NE (plugin.instance, nullptr) << plugin.error;
        ASSERT_TRUE (hosting::useLayout (*plugin, set));
        plugin->prepareToPlay (48000.0, kMaximumBlock);
        const auto& sizes = GetParam() == Format::vst3 ? kChangingSizes : kSteadySize;
        EXPECT_EQ (allocationsWhilePlaying (*plugin, set.size(), sizes), 0u) << set.getDescription();
        plugin->releaseResources();
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedAllocation, testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& info) { return std::string (hosting::nameOf (info.param)); });
