#pragma once

#include "editor/TextSliderEditBox.h"

/** A parameter's value as text, with its unit. It polls the parameter, so no other thread ever reaches it, and a
    double-click opens a box for typing a value. Message thread only.
*/
class GUISliderLabel final : public juce::Label, private juce::Timer
{
public:
    explicit GUISliderLabel (juce::AudioProcessorParameter&);

    /** Shows the parameter's current value without waiting for the next poll. */
    void updateText();

    void mouseDoubleClick (const juce::MouseEvent&) override;
    void visibilityChanged() override;

private:
    void timerCallback() override;

    juce::AudioProcessorParameter& parameter;
    float lastValue = 0.0f;
    std::unique_ptr<TextSliderEditBox> editBox;
};
