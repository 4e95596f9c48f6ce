#pragma once

#include "editor/GUIKnob.h"

/** A knob with a level ring in the margin of its rail. The ring has the knob's own scale, so it reaches the pointer
   when the level equals the knob's value. Message thread only.
*/
class GUIKnobWithMeter final : public GUIKnob
{
public:
    using GUIKnob::GUIKnob;

    /** From 0 to 1. */
    void setMeterLevel (float level);
    float getMeterLevel() const { return meterLevel; }

    void paint (juce::Graphics&) override;
    void resized() override { setMeterLevel (0.0f); }
    void visibilityChanged() override { setMeterLevel (0.0f); }

private:
    float meterLevel = 0.0f;
    juce::Path meterPath;
};
