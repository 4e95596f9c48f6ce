// The one place where the processor knows its editor.

#include "editor/ZibiloAudioProcessorEditor.h"

juce::AudioProcessorEditor* ZibiloAudioProcessor::createEditor()
{
    auto* editor = new ZibiloAudioProcessorEditor (*this);

    {
        const std::scoped_lock lock (editorLock);
        openEditor = editor;
    }

    // Another thread may have restored a state while the editor was being built.
    editor->refreshGUI();
    return editor;
}

void ZibiloAudioProcessor::editorIsClosing (const ZibiloAudioProcessorEditor& editor)
{
    const std::scoped_lock lock (editorLock);

    if (openEditor == &editor)
        openEditor = nullptr;
}

void ZibiloAudioProcessor::refreshEditor()
{
    const std::scoped_lock lock (editorLock);

    if (openEditor != nullptr)
        openEditor->refreshAllSliders();
}
