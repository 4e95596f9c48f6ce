// The state bytes, which a host's project, a preset file and an A/B slot all hold. Other builds read them, so the
// format never changes.

#include "processor/NumberText.h"
#include "processor/StateReader.h"
#include "processor/Version.h"
#include "processor/ZibiloAudioProcessor.h"

namespace
{
// Only written: reading takes the root's attributes whatever the root is called.
constexpr auto stateTag = "Zibilo";
constexpr auto presetPathAttribute = "PresetPath";
constexpr auto versionAttribute = "VersionNum";

// Saving and loading both build the name here, so any change to the length or to the dropping of
// spaces would leave older states' values unfound.
juce::String attributeNameOf (const juce::AudioProcessorParameter& parameter)
{
    constexpr auto longestName = 16;
    return parameter.getName (longestName).removeCharacters (" ");
}

float readValue (const StateAttributes& state, const juce::AudioProcessorParameter& parameter)
{
    // A value that is absent or not finite gives the parameter's default, and a finite one is held
    // within 0 to 1, so 1.7 loads as 1.
    const auto found = state.find (attributeNameOf (parameter));
    const auto stored = found != state.end() ? NumberText::read (found->second) : parameter.getDefaultValue();
    const auto value = std::isfinite (stored) ? (float) std::clamp (stored, 0.0, 1.0) : parameter.getDefaultValue();

    // In states from before the version attribute, the knee runs the other way.
    const auto isInverted = parameter.getParameterIndex() == Slot::knee && ! state.contains (versionAttribute);
    // A knee stored as 0.3 without a version loads as 0.7. Only the presence of the version
    // counts, not its value.
    return isInverted ? 1.0f - value : value;
}
} // namespace

// The slot methods call this with stateLock already held, so that lock has to be a recursive one.
void ZibiloAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    const std::scoped_lock lock (stateLock);
    juce::XmlElement state (stateTag);

    for (const auto* saved : parameterList)
        state.setAttribute (attributeNameOf (*saved), (double) saved->getValue());

    state.setAttribute (presetPathAttribute, presetPath);
    state.setAttribute (versionAttribute, currentVersion);
    copyXmlToBinary (state, destination);
}

void ZibiloAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A negative size would turn into a huge unsigned one; as 0 it is refused like any text too
    // short.
    if (loadState (data, (std::size_t) std::max (sizeInBytes, 0)))
        refreshEditor();
}

bool ZibiloAudioProcessor::loadState (const void* data, std::size_t size)
{
    juce::StringArray names { presetPathAttribute, versionAttribute };

    for (const auto* loaded : parameterList)
        names.add (attributeNameOf (*loaded));

    // Everything is parsed before the lock is taken and before anything changes, so damaged bytes
    // leave the values, the path and the slots as they were.
    const auto state = readStateAttributes (data, size, names);

    if (! state)
        return false;

    const std::scoped_lock lock (stateLock);

    // setValue() does not tell the host, which recallState() does afterwards.
    for (auto* loaded : parameterList)
        loaded->setValue (readValue (*state, *loaded));

    const auto path = state->find (presetPathAttribute);
    presetPath = path != state->end() ? path->second : juce::String();
    undoHistory.seedWithFirstLoad();

    // Only the first successful load fills the slots, and only those still empty; later loads
    // leave both alone.
    if (! std::exchange (abInitialised, true))
        for (auto* slot : { &stateA, &stateB })
            if (slot->isEmpty())
                slot->append (data, size);

    return true;
}

bool ZibiloAudioProcessor::recallState (const juce::MemoryBlock& bytes)
{
    // Taken before the load, so that only parameters whose value really changed are sent to the
    // host.
    const auto before = getValues();

    if (! loadState (bytes.getData(), bytes.getSize()))
        return false;

    refreshEditor();

    // A host keeps its own copy of the values, and reads them again only after a restore of its own.
    for (std::size_t slot = 0; slot < Slot::count; ++slot)
        if (const auto value = parameterList[slot]->getValue(); value != before[slot])
            setWithGesture (*parameterList[slot], value);

    return true;
}

juce::String ZibiloAudioProcessor::getPresetPath() const
{
    const std::scoped_lock lock (stateLock);
    return presetPath;
}

void ZibiloAudioProcessor::setPresetPath (const juce::String& path)
{
    const std::scoped_lock lock (stateLock);
    presetPath = path;
}

bool ZibiloAudioProcessor::isOnSlotA() const
{
    const std::scoped_lock lock (stateLock);
    return onSlotA;
}

void ZibiloAudioProcessor::switchToOtherSlot()
{
    std::unique_lock lock (stateLock);

    getStateInformation (onSlotA ? stateA : stateB);
    onSlotA = ! onSlotA;
    // A copy, since another thread may rewrite the slot once the lock is released. If it is empty,
    // the recall fails and the present values carry over into the slot entered.
    const auto entered = onSlotA ? stateA : stateB;

    // Recalling calls the host, which may be waiting for this lock on another thread.
    lock.unlock();
    recallState (entered);
}

void ZibiloAudioProcessor::copyToOtherSlot()
{
    const std::scoped_lock lock (stateLock);
    // Stores the values as they are now, not the block last saved for the present slot.
    getStateInformation (onSlotA ? stateB : stateA);
}
