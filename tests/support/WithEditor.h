#pragma once

#include "editor/ZibiloAudioProcessorEditor.h"
#include "support/EditLog.h"
#include "support/Processing.h"
#include "support/StateBytes.h"
#include "support/WithDisplay.h"

/** A test with a processor, not yet prepared, whose editor is open on the screen. */
class WithEditor : public WithDisplay
{
protected:
    void SetUp() override { openEditor(); }

    void openEditor()
    {
        window.reset();
        window.emplace (processor);
        editor = static_cast<ZibiloAudioProcessorEditor*> (window->editor.get());
    }

    void closeEditor()
    {
        editor = nullptr;
        window.reset();
    }

    std::string textOf (Slot::Index slot) const
    {
        return processor.parameter (slot).getCurrentValueAsText().toStdString();
    }
    void awaitRecording() { ASSERT_SOON (! processor.undoHistory.isTimerRunning()); }

    /** Runs the action of the main menu's item with this text. */
    void choose (const juce::String& text)
    {
        const auto menu = editor->menu.build();

        for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
            if (items.getItem().text == text && items.getItem().isEnabled)
                return items.getItem().action();

        FAIL() << "the menu does not offer " << text;
    }

    /** What is modal now, if it is of this type. */
    template <typename Type>
    static Type* modal()
    {
        return dynamic_cast<Type*> (juce::Component::getCurrentlyModalComponent());
    }

    ZibiloAudioProcessor processor;
    EditLog log { processor };
    std::optional<EditorWindow> window;
    ZibiloAudioProcessorEditor* editor = nullptr;
};
