#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Holds the keyboard focus when nothing else asks for it. Without it JUCE would give the focus to the first button,
    and a stray Return would then switch A and B. Message thread only.

    When the window gains the focus, JUCE hands it back to whatever held it when the window last lost it, even if a
    box has taken it for typing since. That happens whenever the host takes the focus for its own window and the
    double-click that opens a box gives it back, so the keys would go here and not into the box. A component that may
    hold the focus therefore passes on what it is handed in this way to a box that is open for typing.
*/
class FocusRest final : public juce::Component
{
public:
    FocusRest();

    /** Gives the focus to a box in the same window that is open for typing, if it was handed over directly (neither by
        a click nor by a key) and there is one.
    */
    static void passToOpenBox (juce::Component& holder, FocusChangeType);

private:
    void focusGained (FocusChangeType cause) override { passToOpenBox (*this, cause); }
};
