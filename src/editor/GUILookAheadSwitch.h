#pragma once

#include "editor/CustomLookAndFeel.h"
#include "editor/NormalisedSlider.h"

/** A sliding on/off switch, which a press flips between 0 and 1. Message thread only. */
class GUILookAheadSwitch final : public NormalisedSlider
{
public:
    explicit GUILookAheadSwitch (const CustomLookAndFeel&);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    bool isOn() const { return getNormalised() >= 0.5f; }

    const CustomLookAndFeel& look;
};
