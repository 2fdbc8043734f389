#pragma once

#include "plugin/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <thread>

namespace realtime
{
/** Negotiates identical input and output buses of the given width and prepares, as a host does. */
inline void prepare (OrvaleVeltraneProcessor& processor, int channels, double sampleRate, int maximumBlock)
{
    juce::AudioProcessor::BusesLayout layout;
    const auto set = channels == 2 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::discreteChannels (channels);
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);
    processor.prepareToPlay (sampleRate, maximumBlock);
}

/** Moves a parameter to a normalised value and tells the processor, as host automation does. */
inline void automate (OrvaleVeltraneProcessor& processor, const char* id, float normalised)
{
    processor.apvts.getParameter (id)->setValueNotifyingHost (normalised);
}

/** Music-like programme: two tones and noise at about -12 dBFS, different on every channel. */
inline void fillProgramme (juce::AudioBuffer<float>& buffer, juce::Random& random, double& phase)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        phase += 1.0;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            const double tones = 0.2 * std::sin (phase * 0.049 * (c + 1)) + 0.05 * std::sin (phase * 0.9);
            buffer.setSample (c, i, static_cast<float> (tones) + 0.05f * (random.nextFloat() - 0.5f));
        }
    }
}

/** Runs work on a thread of its own, as a host's audio thread, while this thread keeps the
    message loop turning so the processor's timer and updates run alongside. */
inline void runOnAudioThread (const std::function<void()>& work)
{
    std::atomic<bool> finished { false };
    std::thread audio ([&] {
        work();
        finished = true;
    });
    while (! finished)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    audio.join();
}

/** Whether every sample of the buffer is a finite number. */
inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}
} // namespace realtime
