#pragma once

#include "editor/TextSliderEditBox.h"

#include <optional>

/** A parameter's value as text, with its unit. It polls the parameter, so no other thread ever reaches it, and a
    double-click opens a box for typing a value. Message thread only.
*/
class GUISliderLabel final : public juce::Label, private juce::Timer
{
public:
    /** The control is the one that the parameter is bound to, which a typed value edits. It must outlive the label. */
    GUISliderLabel (juce::AudioProcessorParameter&, juce::Slider& control);

    /** Shows the parameter's current value without waiting for the next poll. */
    void updateText();

    /** For a label that lies on its control: a drag that starts on the text turns the control, as it would anywhere
        else on it. The control hears of the press only once the mouse moves, so that a double-click, which still opens
        the box, begins no gesture.
    */
    void passDragsTo (juce::Component& target) { dragTarget = &target; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void visibilityChanged() override;

private:
    void timerCallback() override;

    juce::AudioProcessorParameter& parameter;
    juce::Slider& control;
    juce::Component* dragTarget = nullptr;
    std::optional<juce::MouseEvent> press;
    bool isDragging = false;
    float lastValue = 0.0f;
    std::unique_ptr<TextSliderEditBox> editBox;
};
