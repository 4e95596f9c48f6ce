/*
 * Shows the slider's value times 100 as a whole percentage, and hands a double-click to an edit
 * box that knows both the parameter and this slider.
 */
#pragma once

#include "editor/TextSliderEditBox.h"
#include "editor/panel/PanelSlider.h"

/** A value in per cent, dragged like a knob, or typed after a double-click. Message thread only. */
class PercentBox : public PanelSlider
{
public:
    PercentBox (juce::AudioProcessorParameter& parameter, const CustomLookAndFeel& lookToUse)
        : PanelSlider (RotaryHorizontalVerticalDrag, lookToUse), editBox (parameter, *this)
    {
        /* Added without being made visible, so that the painted text shows until open(). */
        addChildComponent (editBox);
    }

    void mouseDoubleClick (const juce::MouseEvent&) override { editBox.open (getTextFont()); }

    void paint (juce::Graphics& g) override
    {
        /* Rounds half up: 0.456 gives 46.1, floored to 46%. */
        paintWellWithText (g, juce::String ((int) std::floor ((float) (getValue() * 100.0 + 0.5))) + "%");
    }

private:
    TextSliderEditBox editBox;
};

class GUIVarion_StereoLink final : public PercentBox
{
public:
    using PercentBox::PercentBox;
};

class GUIVarion_Mix final : public PercentBox
{
public:
    using PercentBox::PercentBox;
};
