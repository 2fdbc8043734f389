#include "plugin/ParameterTable.h"
#include "plugin/PluginProcessor.h"
#include "plugin/StateContainer.h"

#include <algorithm>

namespace
{
const juce::Identifier kAbTag ("AB"), kSlotTag ("SLOT"), kActive ("active"), kIndex ("index"),
    kValid ("valid"), kUiExpanded ("uiExpanded");

juce::ValueTree slotsToTree (const ovui::ABState::Slots& slots)
{
    juce::ValueTree ab (kAbTag);
    ab.setProperty (kActive, slots.active, nullptr);
    for (int index = 0; index < 2; ++index)
    {
        juce::ValueTree slot (kSlotTag);
        slot.setProperty (kIndex, index, nullptr);
        slot.setProperty (kValid, slots.valid[static_cast<size_t> (index)], nullptr);
        for (const auto& [id, value] : slots.lists[static_cast<size_t> (index)])
            slot.setProperty (id, static_cast<double> (value), nullptr);
        ab.appendChild (slot, nullptr);
    }
    return ab;
}

ovui::ABState::Slots slotsFromTree (const juce::ValueTree& ab)
{
    ovui::ABState::Slots slots;
    slots.active = static_cast<int> (ab.getProperty (kActive)) > 0 ? 1 : 0;
    for (const auto& child : ab)
    {
        const auto slot = static_cast<size_t> (static_cast<int> (child.getProperty (kIndex)) > 0 ? 1 : 0);
        slots.valid[slot] = static_cast<bool> (child.getProperty (kValid, false));
        auto& list = slots.lists[slot];
        list.clear();
        for (int i = 0; i < child.getNumProperties(); ++i)
        {
            const auto name = child.getPropertyName (i);
            if (name != kIndex && name != kValid)
                list.emplace_back (name.toString(), static_cast<float> (static_cast<double> (child.getProperty (name))));
        }
    }
    return slots;
}

/** A parameter the document does not mention keeps its current value, unless it was added after
    states were first saved: then the document predates it and restores its default. JUCE 7 would
    reset every missing one to its default when it adds the missing element itself, so the element
    is added here first. */
void addMissingParameters (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier paramTag ("PARAM"), id ("id"), value ("value");
    for (const auto& row : velt::kParameterTable)
    {
        if (tree.getChildWithProperty (id, row.id).isValid())
            continue;
        const auto& parameter = *parameters.getParameter (row.id);
        juce::ValueTree element (paramTag);
        element.setProperty (id, row.id, nullptr);
        const float current = parameter.convertFrom0to1 (parameter.getValue());
        element.setProperty (value, row.defaultWhenMissing ? row.defaultValue : current, nullptr);
        tree.appendChild (element, nullptr);
    }
}

/** A filled slot saved before a parameter was added held that parameter's default. */
void addMissingToSlots (ovui::ABState::Slots& slots, juce::AudioProcessorValueTreeState& parameters)
{
    for (size_t slot = 0; slot < slots.lists.size(); ++slot)
    {
        auto& list = slots.lists[slot];
        for (const auto& row : velt::kParameterTable)
        {
            const auto holds = [&row] (const auto& entry) { return entry.first == row.id; };
            if (slots.valid[slot] && row.defaultWhenMissing && std::none_of (list.begin(), list.end(), holds))
                list.emplace_back (row.id, parameters.getParameter (row.id)->convertTo0to1 (row.defaultValue));
        }
    }
}

/** A switch keeps the normalised value a host last sent it as it came (0.21 is "off"), and a
    restore that leaves the setting as it is leaves that value too, so the host would read back
    something that is no setting at all. After a restore every parameter sits on its own step. */
void putOnSteps (juce::AudioProcessorValueTreeState& parameters)
{
    for (auto* p : parameters.processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (parameter == nullptr)
            continue;
        const float onStep = parameter->convertTo0to1 (parameter->convertFrom0to1 (parameter->getValue()));
        if (std::abs (onStep - parameter->getValue()) > 1.0e-6f)
            parameter->setValueNotifyingHost (onStep);
    }
}
} // namespace

void OrvaleVeltraneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    state.removeChild (state.getChildWithName (kAbTag), nullptr);
    state.appendChild (slotsToTree (abState.storeActive (apvts)), nullptr);
    state.setProperty (kUiExpanded, isUiExpanded(), nullptr);

    const auto xml = state.createXml();
    destData = velt::state::wrap (xml->toString (juce::XmlElement::TextFormat().singleLine()));
}

void OrvaleVeltraneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = velt::state::unwrap (data, sizeInBytes);
    if (xml == nullptr)
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    const auto ab = tree.getChildWithName (kAbTag).createCopy();
    setUiExpanded (static_cast<bool> (tree.getProperty (kUiExpanded, false)));
    tree.removeChild (tree.getChildWithName (kAbTag), nullptr);
    addMissingParameters (tree, apvts);

    // Held until the bookkeeping says the restored preset is handled, so no preset change the
    // message thread had pending from before can be written over the restored values.
    const juce::ScopedLock guard (presetLock);
    restoringState = true;
    apvts.replaceState (tree);
    putOnSteps (apvts);
    auto slots = ab.isValid() ? slotsFromTree (ab) : ovui::ABState::Slots {};
    addMissingToSlots (slots, apvts);
    abState.restore (apvts, std::move (slots));

    const int index = currentPresetIndex();
    lastPresetIndex = index;
    appliedPresetIndex = index;
    presetChangePending = false;
    requestedProgram = -1;
    restoredSettings = parameterReader.read();
    restoringState = false;
}
