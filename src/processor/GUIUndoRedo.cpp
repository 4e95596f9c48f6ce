#include "processor/GUIUndoRedo.h"

#include "processor/ZibiloAudioProcessor.h"

namespace
{
constexpr auto quietTimeMs = 30;

/** For a null slider: whether a button is down over no component. */
bool isHeldByMouse (const juce::Slider* slider)
{
    // A fader takes the mouse itself and passes the drag on to its slider.
    if (slider != nullptr && slider->getThumbBeingDragged() >= 0)
        return true;

    return std::ranges::any_of (juce::Desktop::getInstance().getMouseSources(),
                                [slider] (const juce::MouseInputSource& source)
                                {
                                    const auto* under = source.getComponentUnderMouse();
                                    return source.isDragging()
                                           && (under == slider || (slider != nullptr && slider->isParentOf (under)));
                                });
}
} // namespace

void GUIUndoRedo::seedWithDefaults()
{
    const std::scoped_lock lock (snapshotLock);
    initialValues = lastValues = owner.getValues();
}

void GUIUndoRedo::seedWithFirstLoad()
{
    const std::scoped_lock lock (snapshotLock);

    if (! std::exchange (snapshotsSeeded, true))
        initialValues = lastValues = owner.getValues();
}

void GUIUndoRedo::sliderValueChanged (juce::Slider* slider)
{
    if (! isHeldByMouse (slider))
        restartCountdown();
}

void GUIUndoRedo::restartCountdown()
{
    startTimer (quietTimeMs);
}

void GUIUndoRedo::timerCallback()
{
    stopTimer();

    // What could have been redone goes, whether or not anything has changed.
    history.resize ((std::size_t) (historyIndex + 1));

    if (auto entry = takeChanges(); ! entry.empty())
    {
        history.push_back (std::move (entry));
        ++historyIndex;
    }
}

GUIUndoRedo::Entry GUIUndoRedo::takeChanges()
{
    const std::scoped_lock lock (snapshotLock);
    const auto values = owner.getValues();
    Entry entry;

    for (std::size_t slot = 0; slot < Slot::count; ++slot)
        if (values[slot] != lastValues[slot])
            entry.push_back ({ slot, lastValues[slot], values[slot] });

    lastValues = values;
    return entry;
}

void GUIUndoRedo::undo()
{
    if (! canUndo())
        return;

    if (historyIndex > 0)
    {
        for (const auto& change : history[(std::size_t) historyIndex])
            restore (change.slot, change.oldValue);
    }
    else
    {
        std::unique_lock lock (snapshotLock);
        const auto values = initialValues;
        lock.unlock();

        for (std::size_t slot = 0; slot < Slot::count; ++slot)
            restore (slot, values[slot]);
    }

    --historyIndex;
    owner.refreshEditor();
}

void GUIUndoRedo::redo()
{
    if (! canRedo())
        return;

    for (const auto& change : history[(std::size_t) ++historyIndex])
        restore (change.slot, change.newValue);

    owner.refreshEditor();
}

void GUIUndoRedo::restore (std::size_t slot, float value)
{
    auto& parameter = *owner.parameterList[slot];
    setWithGesture (parameter, value);

    // Read back, because the parameter's range may round the value, and that must not count as the next edit.
    const std::scoped_lock lock (snapshotLock);
    lastValues[slot] = parameter.getValue();
}
