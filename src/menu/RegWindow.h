#pragma once

#include "editor/CustomLookAndFeel.h"
#include "menu/CloseButton.h"
#include "menu/WindowDragger.h"

/** The base of our dialog windows: always on top, with a close button and a drag strip in place of a title bar. Show it
    with enterModalState(); the button, Escape and the system's close command each end that state. Message thread only.
*/
class RegWindow : public juce::DialogWindow, private juce::ComponentListener
{
public:
    RegWindow (std::shared_ptr<CustomLookAndFeel>, const juce::String& title);
    ~RegWindow() override;

    void resized() override;
    void closeButtonPressed() override { exitModalState (0); }

protected:
    const std::shared_ptr<CustomLookAndFeel> customLookAndFeel;
    juce::Component contentComponent;

private:
    void componentVisibilityChanged (juce::Component&) override { toFront (true); }

    CloseButton closeButton { *this };
    WindowDragger dragger { *this };
};
