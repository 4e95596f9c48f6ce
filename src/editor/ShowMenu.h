#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Opens a menu at a control of the editor, in that control's look, and returns at once. Neither the chosen item's
    action nor onClose runs if the control has been destroyed by then. Message thread only.
*/
void showMenu (
    juce::PopupMenu, juce::Component& control, std::function<void()> onClose = [] {});

/** Closes the menus open in this window, as if the user had dismissed them, and leaves those of other windows open.
    Message thread only.
*/
void closeMenusIn (juce::Component& window);
