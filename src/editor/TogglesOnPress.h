#pragma once

#include "editor/LeavesKeysToHost.h"

/** A button that switches on the press itself, whatever the mouse does afterwards, and never on a key. Message thread
    only.
*/
template <typename ButtonType>
class TogglesOnPress : public LeavesKeysToHost<ButtonType>
{
public:
    void mouseDown (const juce::MouseEvent&) override
    {
        this->setToggleState (! this->getToggleState(), juce::sendNotification);
    }
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
};
