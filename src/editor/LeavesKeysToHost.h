#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A button that takes no key. A click leaves the keyboard focus on it, and a Return after the click is meant for the
    host, not a second press. Message thread only.
*/
template <typename ButtonType>
class LeavesKeysToHost : public ButtonType
{
public:
    using ButtonType::ButtonType;

    bool keyPressed (const juce::KeyPress&) override { return false; }
};
