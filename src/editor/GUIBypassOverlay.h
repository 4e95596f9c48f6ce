#pragma once

#include "editor/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Dims the controls while the plug-in is bypassed or the About window is open. The mouse goes through it. Message
    thread only.
*/
class GUIBypassOverlay final : public juce::Component
{
public:
    GUIBypassOverlay() { setInterceptsMouseClicks (false, false); }

    void setBypassed (bool newState) { setVisible ((isBypassed = newState) || isAboutOpen); }
    void setAboutOpen (bool newState) { setVisible ((isAboutOpen = newState) || isBypassed); }

    void paint (juce::Graphics& g) override { g.fillAll (Palette::darkerColour.withAlpha (0.75f)); }

private:
    bool isBypassed = false;
    bool isAboutOpen = false;
};
