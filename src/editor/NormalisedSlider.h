#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A slider without a text box, whose value is a parameter's normalised value. Message thread only. */
class NormalisedSlider : public juce::Slider
{
public:
    explicit NormalisedSlider (SliderStyle style) : Slider (style, NoTextBox) { setRange (0.0, 1.0); }

    float getNormalised() const { return (float) getValue(); }
};
