#pragma once

#include "dsp/PairBiquad.h"
#include "dsp/simd/Kernels.h"

#include <array>
#include <cstdint>

namespace velt
{
/** The two sections of the K-weighting filter: a high shelf of +4 dB near 1682 Hz followed by
    a high pass near 38 Hz. */
struct KWeighting
{
    BiquadCoefficients shelf, highPass;
};

/** How many of the latest sub-blocks a LoudnessMeter keeps for whoever reads them after each
    block: more than close in the second of audio an offline render passes at most per block. */
inline constexpr int kRecentLoudnessSubBlocks = 16;

/** K-weighting for any sample rate, re-derived through the bilinear transform so that it
    reproduces the published 48 kHz coefficients. */
KWeighting kWeighting (double sampleRate) noexcept;

/** Momentary loudness without gating: K-weighted mean square over the last four 0.1 s
    sub-blocks, channels summed. */
class LoudnessMeter
{
public:
    /** channelCount 1 measures the left channel only, 0 measures nothing. The kernels weigh
        two meters side by side. */
    void prepare (double sampleRate, const simd::Kernels& kernelSet, int channelCount = 2) noexcept;

    void push (float left, float right) noexcept;

    /** n samples in a row: the same as pushing them one by one. */
    void push (const float* left, const float* right, int n) noexcept;

    /** n samples into each of two meters that measure both channels, the same as pushing
        each alone (on a wider kernel set within roundings): the four channels are independent,
        so one pass runs them side by side instead of waiting for each sample of one chain in
        turn. */
    static void pushSideBySide (LoudnessMeter& first, const float* firstLeft, const float* firstRight,
                                LoudnessMeter& second, const float* secondLeft, const float* secondRight, int n) noexcept;

    void clear() noexcept;

    /** LUFS over the sub-blocks filled so far (at most four); -120 before the first one or
        when they hold no energy. */
    float getLoudness() const noexcept;

    /** How many sub-blocks closed since the last clear. */
    int64_t getClosedSubBlocks() const noexcept { return closedSubBlocks; }
    /** The K-weighted mean square of the latest kRecentLoudnessSubBlocks sub-blocks, channels
        summed, sub-block n at n % kRecentLoudnessSubBlocks. */
    const std::array<double, kRecentLoudnessSubBlocks>& getRecentSubBlocks() const noexcept { return recentEnergy; }

private:
    static constexpr int historyLength = 4;

    class Pass;

    void closeSubBlock() noexcept;
    /** Whether two meters measure alike, so that one pass can weigh both. */
    static bool weighAlike (const LoudnessMeter& first, const LoudnessMeter& second) noexcept;
    /** Up to the next sub-block either meter closes, at most n samples. */
    static int stretchBeforeEitherCloses (const LoudnessMeter& first, const LoudnessMeter& second, int n) noexcept;
    void copyStatesInto (loudnessLanes::FourChannels& run, int firstChannel) const noexcept;
    void countStretch (loudnessLanes::FourChannels& run, int firstChannel, int length) noexcept;
    void takeStatesFrom (const loudnessLanes::FourChannels& run, int firstChannel) noexcept;
    template <int measuredChannels>
    void pushBlock (const float* left, const float* right, int n) noexcept;

    const simd::Kernels* kernels = nullptr;
    BiquadCoefficients shelf, highPass;
    StereoBiquadState shelfState, highPassState;
    int32_t channels = 2;
    int32_t blockLength = 1;
    int32_t sampleCount = 0;
    double accumulator = 0.0;
    std::array<double, historyLength> blockEnergy {};
    int32_t blockIndex = 0;
    int32_t blocksFilled = 0;
    std::array<double, kRecentLoudnessSubBlocks> recentEnergy {};
    int64_t closedSubBlocks = 0;
};
} // namespace velt
