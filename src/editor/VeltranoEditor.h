#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The base of the editor: it brings a refresh from any thread to the message thread. */
class VeltranoEditor : public juce::AudioProcessorEditor
{
public:
    /** Makes every control show its parameter's value, and writes no parameter. Message thread only. */
    virtual void refreshGUI() = 0;

    /** The same from any thread, provided that the editor is not being destroyed during the call. */
    void refreshAllSliders()
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            return refreshGUI();

        juce::MessageManager::callAsync (
            [editor = self]
            {
                if (editor != nullptr)
                    editor->refreshGUI();
            });
    }

protected:
    using AudioProcessorEditor::AudioProcessorEditor;

private:
    /** Copying a weak reference is safe on any thread, but making the first one is not. */
    const SafePointer<VeltranoEditor> self { this };
};
