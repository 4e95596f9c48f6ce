#pragma once

#include "editor/panel/ChoiceSlider.h"

/** Switches between left/right and mid/side processing on a press. Message thread only. */
class GUIVarion_StereoMode final : public ChoiceSlider
{
public:
    using ChoiceSlider::ChoiceSlider;

    void mouseDown (const juce::MouseEvent&) override { choose (isMidSide() ? 0.0f : 1.0f); }
    void paint (juce::Graphics& g) override { paintWellWithText (g, isMidSide() ? "mid | side" : "left | right"); }

private:
    bool isMidSide() const { return getNormalised() >= 0.5f; }
};
