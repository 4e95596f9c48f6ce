#pragma once

#include "editor/panel/ChoiceSlider.h"

/** Shows the oversampling factor, and offers the five factors in a menu. Message thread only. */
class GUIVarion_Quality final : public ChoiceSlider
{
public:
    using ChoiceSlider::ChoiceSlider;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
};
