#pragma once

#include "editor/FocusRest.h"

/** A button that takes no key. A click leaves the keyboard focus on it, and a Return after the click is meant for the
    host, not a second press. Focus that the window hands back to it goes on to a box open for typing (see FocusRest).
    Message thread only.
*/
template <typename ButtonType>
class LeavesKeysToHost : public ButtonType
{
public:
    using ButtonType::ButtonType;

    bool keyPressed (const juce::KeyPress&) override { return false; }

    void focusGained (juce::Component::FocusChangeType cause) override
    {
        ButtonType::focusGained (cause);
        FocusRest::passToOpenBox (*this, cause);
    }
};
