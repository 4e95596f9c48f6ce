#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A button that switches on the press itself, whatever the mouse does afterwards, and never on a key. Message thread
    only.
*/
template <typename ButtonType>
class TogglesOnPress : public ButtonType
{
public:
    void mouseDown (const juce::MouseEvent&) override
    {
        this->setToggleState (! this->getToggleState(), juce::sendNotification);
    }
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}

    /** A click leaves the focus here, and a Return after it is the host's, not a second press. */
    bool keyPressed (const juce::KeyPress&) override { return false; }
};
