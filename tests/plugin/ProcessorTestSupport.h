#pragma once

#include "plugin/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <map>
#include <set>
#include <thread>

/** Reads a parameter's real value. */
inline float valueOf (OrvaleVeltraneProcessor& processor, const char* id)
{
    auto* parameter = processor.apvts.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

/** Sets a parameter's real value as host automation or a control would. */
inline void setAsHost (OrvaleVeltraneProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** Runs the message loop, so timers and asynchronous updates are delivered. */
inline void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Runs the message loop until the condition holds. The limit is far beyond any timer period:
    a loaded machine (sanitizers, parallel tests) can deliver a tick late, never lose it. */
template <typename Condition>
bool pumpUntil (Condition&& condition, int limitMilliseconds = 5000)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + limitMilliseconds;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;
        pumpMessages (5);
    }
    return true;
}

inline int presetOf (OrvaleVeltraneProcessor& processor) { return static_cast<int> (valueOf (processor, "preset")); }

/** Counts the host notifications per parameter index. */
struct HostNotifications : juce::AudioProcessorListener
{
    std::map<int, int> changes;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++changes[index]; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};
