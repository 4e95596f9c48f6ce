#pragma once

#include "processor/Parameters.h"

#include <mutex>
#include <vector>

class ZibiloAudioProcessor;

/** The undo history of the edits made in the window. The controls only tell it that something happened; once they have
    been quiet for a moment, it records as one entry every parameter that differs from the last recording.
    Message thread only, except for the seeding.
*/
class GUIUndoRedo final : public juce::Slider::Listener, public juce::Button::Listener, private juce::Timer
{
public:
    explicit GUIUndoRedo (ZibiloAudioProcessor& ownerToUse) : owner (ownerToUse) {}
    ~GUIUndoRedo() override { stopTimer(); }

    /** Sets what undoing the first entry returns to. Called once the parameters exist. */
    void seedWithDefaults();

    /** Makes the current values take the defaults' place, the first time it is called. Any thread. */
    void seedWithFirstLoad();

    /** Each asks for a recording, and takes null. A slider's changes are ignored while the mouse holds it. */
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override { restartCountdown(); }
    void buttonClicked (juce::Button*) override { restartCountdown(); }

    bool canUndo() const { return historyIndex >= 0; }
    bool canRedo() const { return historyIndex < (int) history.size() - 1; }
    void undo();
    void redo();

    /** True between a request and its recording. */
    using Timer::isTimerRunning;

private:
    struct ParameterChange
    {
        std::size_t slot;
        float oldValue;
        float newValue;
    };

    using Entry = std::vector<ParameterChange>;

    void restartCountdown();
    void timerCallback() override;
    Entry takeChanges();
    void restore (std::size_t slot, float value);

    ZibiloAudioProcessor& owner;

    std::vector<Entry> history;
    int historyIndex = -1; ///< The entry that the next undo reverts.

    std::mutex snapshotLock; ///< Never held while the host is called.
    ParameterValues initialValues {};
    ParameterValues lastValues {};
    bool snapshotsSeeded = false;
};
