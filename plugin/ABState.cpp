/*
 * Copies the parameters' normalised values into one of two lists and plays a list back when the
 * slot changes. The methods that change slots read the live values first and update the slots
 * under the lock; select then sets parameters once the lock is released.
 */
#include "plugin/ABState.h"

namespace ovui
{
namespace
{
    constexpr float kRecallTolerance = 1.0e-6f;
}

ABState::ABState (juce::StringArray excluded) : excludedIds (std::move (excluded)) {}

void ABState::capture (juce::AudioProcessorValueTreeState& tree, SlotList& out) const
{
    out.clear();
    for (auto* p : tree.processor.getParameters())
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (! excludedIds.contains (parameter->getParameterID(), false))
                out.emplace_back (parameter->getParameterID(), parameter->getValue());
}

void ABState::select (juce::AudioProcessorValueTreeState& tree, int slot)
{
    const int target = slot > 0 ? 1 : 0;
    SlotList toRecall;
    {
        SlotList current;
        capture (tree, current);
        const std::lock_guard<std::mutex> guard (lock);
        if (target == slots.active)
            return;
        const auto active = static_cast<size_t> (slots.active);
        slots.lists[active] = std::move (current);
        slots.valid[active] = true;
        // A slot not yet filled starts as a copy of the one being left, so the first switch to it
        // changes no parameter.
        if (! slots.valid[static_cast<size_t> (target)])
        {
            slots.lists[static_cast<size_t> (target)] = slots.lists[active];
            slots.valid[static_cast<size_t> (target)] = true;
        }
        slots.active = target;
        // Copied under the lock, so that recall can work on it after the guard's scope ends.
        toRecall = slots.lists[static_cast<size_t> (target)];
    }
    recall (tree, toRecall);
}

void ABState::copyToOtherSlot (juce::AudioProcessorValueTreeState& tree)
{
    SlotList current;
    capture (tree, current);
    const std::lock_guard<std::mutex> guard (lock);
    const auto active = static_cast<size_t> (slots.active);
    // Copied here and moved only below: moving first would leave nothing for the second slot.
    slots.lists[active] = current;
    slots.valid[active] = true;
    slots.lists[1 - active] = std::move (current);
    slots.valid[1 - active] = true;
}

int ABState::getActiveSlot() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return slots.active;
}

ABState::Slots ABState::storeActive (juce::AudioProcessorValueTreeState& tree)
{
    SlotList current;
    capture (tree, current);
    const std::lock_guard<std::mutex> guard (lock);
    const auto active = static_cast<size_t> (slots.active);
    slots.lists[active] = std::move (current);
    slots.valid[active] = true;
    return slots;
}

// The parameters must already hold the restored values when this is called, because the live ones
// overwrite the active list. The active index must be 0 or 1, as it is used unchecked.
void ABState::restore (juce::AudioProcessorValueTreeState& tree, Slots restored)
{
    capture (tree, restored.lists[static_cast<size_t> (restored.active)]);
    restored.valid[static_cast<size_t> (restored.active)] = true;
    const std::lock_guard<std::mutex> guard (lock);
    slots = std::move (restored);
}

void ABState::recall (juce::AudioProcessorValueTreeState& tree, const SlotList& list)
{
    for (const auto& [id, value] : list)
    {
        auto* parameter = tree.getParameter (id);
        // Skips IDs the tree does not know and values already in place, so the host is told only
        // of real changes.
        if (parameter == nullptr || std::abs (parameter->getValue() - value) <= kRecallTolerance)
            continue;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }
}
} // namespace ovui
