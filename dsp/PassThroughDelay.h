#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace velt
{
/** Per-channel float rings with one shared write position, used to pass audio through with the
    plug-in's latency. Each ring is one sample longer than the delay, so the slot the delay reads
    is the one the next write would overwrite. */
class PassThroughDelay
{
public:
    void prepare (int numChannels, int ringLength)
    {
        rings.assign (static_cast<size_t> (numChannels < 1 ? 1 : numChannels),
                      std::vector<float> (static_cast<size_t> (ringLength), 0.0f));
        writePos = 0;
    }

    int getNumRings() const noexcept { return static_cast<int> (rings.size()); }
    int getRingLength() const noexcept { return rings.empty() ? 0 : static_cast<int> (rings.front().size()); }

    /** True when the rings can delay anything at all. */
    bool isUsable() const noexcept { return ! rings.empty() && getRingLength() >= 2; }

    void write (int channel, float sample) noexcept { rings[static_cast<size_t> (channel)][static_cast<size_t> (writePos)] = sample; }

    float readDelayed (int channel, int delay) const noexcept
    {
        const int length = getRingLength();
        return rings[static_cast<size_t> (channel)][static_cast<size_t> ((writePos + length - delay) % length)];
    }

    void advance() noexcept { writePos = (writePos + 1) % getRingLength(); }

    /** What writing and advancing sample by sample over n samples of every channel would
        leave: only the last ring length of them survive, in the slots they would have taken. */
    void writeBlock (const float* const* channels, int numChannels, int n) noexcept
    {
        const int length = getRingLength();
        const int kept = n < length ? n : length;
        const int firstKept = n - kept;
        const int start = (writePos + firstKept) % length;
        const int beforeWrap = kept < length - start ? kept : length - start;
        for (int c = 0; c < numChannels; ++c)
        {
            float* ring = rings[static_cast<size_t> (c)].data();
            const float* samples = channels[c] + firstKept;
            std::copy (samples, samples + beforeWrap, ring + start);
            std::copy (samples + beforeWrap, samples + kept, ring);
        }
        writePos = static_cast<int> ((writePos + static_cast<long long> (n)) % length);
    }

private:
    std::vector<std::vector<float>> rings;
    int writePos = 0;
};
} // namespace velt
