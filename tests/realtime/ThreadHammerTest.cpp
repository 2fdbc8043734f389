#include "plugin/FactoryPresets.h"
#include "tests/realtime/RealtimeTestSupport.h"

#include <gtest/gtest.h>

// Hosts drive one instance from several threads at once: audio callbacks on one, automation on
// another, project saves and A/B recalls on a third, while the message thread runs the
// processor's timer. This test only has teeth in the ThreadSanitizer build, which reports any
// data race among them; elsewhere it still proves the mix neither crashes nor corrupts audio.
TEST (ThreadHammer, AudioAutomationAndStateCallsAtOnce)
{
    OrvaleVeltraneProcessor processor;
    realtime::prepare (processor, 2, 48000.0, 256);
    juce::MemoryBlock savedState;
    processor.getStateInformation (savedState);

    std::atomic<int> running { 3 };
    std::atomic<bool> audioStayedFinite { true };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (1);
        double phase = 0.0;
        for (int block = 0; block < 600; ++block)
        {
            realtime::fillProgramme (buffer, random, phase);
            if (block % 50 == 49)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
            if (! realtime::allFinite (buffer))
                audioStayedFinite = false;
        }
        --running;
    });

    std::thread automation ([&] {
        juce::Random random (2);
        const auto& parameters = processor.getParameters();
        for (int change = 0; change < 3000; ++change)
        {
            if (change % 100 == 0)
                realtime::automate (processor, "preset", static_cast<float> (random.nextInt (5)) / 4.0f);
            else
                parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
        }
        --running;
    });

    std::thread state ([&] {
        for (int round = 0; round < 60; ++round)
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            processor.setStateInformation (round % 2 == 0 ? savedState.getData() : block.getData(),
                                           static_cast<int> (round % 2 == 0 ? savedState.getSize() : block.getSize()));
            processor.abState.select (processor.apvts, round % 3 == 0 ? 1 : 0);
            if (round % 7 == 0)
                processor.abState.copyToOtherSlot (processor.apvts);
            processor.setUiExpanded (round % 2 == 0);
        }
        --running;
    });

    while (running > 0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    audio.join();
    automation.join();
    state.join();

    EXPECT_TRUE (audioStayedFinite);
    // Whatever the threads left behind is still a state that brings a new instance to the same settings.
    juce::MemoryBlock after;
    processor.getStateInformation (after);
    OrvaleVeltraneProcessor restored;
    restored.setStateInformation (after.getData(), static_cast<int> (after.getSize()));
    for (int i = 0; i < processor.getParameters().size(); ++i)
        EXPECT_EQ (restored.getParameters()[i]->getCurrentValueAsText(), processor.getParameters()[i]->getCurrentValueAsText())
            << processor.getParameters()[i]->getName (64);
}
