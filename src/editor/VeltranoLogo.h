#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The maker's mark, stretched to the component's bounds: a waveform pinched in the middle. Message thread only. */
class VeltranoLogo final : public juce::Component
{
public:
    VeltranoLogo();

    void paint (juce::Graphics&) override;

    juce::Colour fillColour;

private:
    juce::Path mark;
};
