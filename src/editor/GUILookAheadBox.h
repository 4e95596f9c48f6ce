#pragma once

#include "editor/GUILookAheadSwitch.h"
#include "editor/GUISliderLabel.h"

/** The frame around the lookahead switch, with its caption and its state as text. Message thread only. */
class GUILookAheadBox final : public juce::Component
{
public:
    static constexpr float designWidth = 109.0f;
    static constexpr float designHeight = 126.0f;

    GUILookAheadBox (juce::AudioProcessorParameter&, const CustomLookAndFeel&);

    void paint (juce::Graphics&) override;
    void resized() override;

    GUILookAheadSwitch lookaheadSwitch;
    GUISliderLabel valueLabel;

private:
    const CustomLookAndFeel& look;
    juce::Label caption { {}, "Lookahead" };
};
