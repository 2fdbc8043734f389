#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <mutex>
#include <utility>
#include <vector>

namespace ovui
{
/** Two complete settings, A and B, to flip between. The active slot is where the live settings
    are stored whenever the user switches, copies or the state is saved.

    Hosts save and restore state on threads of their own while the editor may be switching
    slots, so the slot data sits behind a mutex. The mutex is never held while parameters are
    changed, so a host that calls back into the plug-in from a parameter change cannot deadlock,
    and the audio thread never touches this class at all. */
class ABState
{
public:
    using SlotList = std::vector<std::pair<juce::String, float>>;

    /** The slot data as one value, for saving and restoring. */
    struct Slots
    {
        std::array<SlotList, 2> lists;
        std::array<bool, 2> valid { false, false };
        int active = 0;
    };

    explicit ABState (juce::StringArray excludedIds);

    /** Replaces out with every parameter's current normalised value, in parameter order. */
    void capture (juce::AudioProcessorValueTreeState& tree, SlotList& out) const;

    /** Makes A (slot <= 0) or B (slot > 0) active and recalls it; selecting the active slot does nothing. */
    void select (juce::AudioProcessorValueTreeState& tree, int slot);

    /** Stores the live settings in the active slot and copies them to the other one. */
    void copyToOtherSlot (juce::AudioProcessorValueTreeState& tree);

    int getActiveSlot() const;

    /** Stores the live settings in the active slot, marks it valid and returns all slot data. */
    Slots storeActive (juce::AudioProcessorValueTreeState& tree);

    /** Takes restored slot data, then stores the live settings in its active slot. */
    void restore (juce::AudioProcessorValueTreeState& tree, Slots restored);

private:
    static void recall (juce::AudioProcessorValueTreeState& tree, const SlotList& list);

    const juce::StringArray excludedIds;
    mutable std::mutex lock;
    Slots slots;
};
} // namespace ovui
