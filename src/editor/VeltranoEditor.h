#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The base of the editor: it brings a refresh from any thread to the message thread. */
class VeltranoEditor : public juce::AudioProcessorEditor, private juce::AsyncUpdater
{
public:
    /** Makes every control show its parameter's value, and writes no parameter. Message thread only. */
    virtual void refreshGUI() = 0;

    /** The same from any thread, provided that the editor is not being destroyed during the call. A refresh that is
       still on its way when the editor closes is dropped.
    */
    void refreshAllSliders()
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            refreshGUI();
        else
            triggerAsyncUpdate();
    }

protected:
    using AudioProcessorEditor::AudioProcessorEditor;

private:
    void handleAsyncUpdate() override { refreshGUI(); }
};
