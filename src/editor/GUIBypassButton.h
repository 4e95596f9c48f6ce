#pragma once

#include "editor/GUIBypassOverlay.h"
#include "editor/TogglesOnPress.h"

/** The power symbol. While it is on, which means bypassed, it pulses and shows the overlay. Message thread only. */
class GUIBypassButton final : public TogglesOnPress<juce::ToggleButton>, private juce::Timer
{
public:
    explicit GUIBypassButton (GUIBypassOverlay&);

    void paint (juce::Graphics&) override;

private:
    void buttonStateChanged() override;
    void timerCallback() override;

    GUIBypassOverlay& overlay;
    juce::Path icon;
    float pulsePhase = 0.0f; ///< In seconds, from 0 to 1.
};
