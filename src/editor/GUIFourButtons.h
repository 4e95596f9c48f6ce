#pragma once

#include "editor/LeavesKeysToHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

/** A row of four ready-made ranges for the side-chain band. The one that the edges match, if any, is lit. Message
   thread only.
*/
class GUIFourButtons final : public juce::Component, private juce::Timer
{
public:
    GUIFourButtons (juce::AudioProcessorParameter& lowEdge, juce::AudioProcessorParameter& highEdge);

    /** Lights the button that the parameters match now, without waiting for the next check. */
    void updateLitButton();

    void resized() override;

    std::array<LeavesKeysToHost<juce::TextButton>, 4> buttons;

private:
    void timerCallback() override { updateLitButton(); }
    void choose (std::size_t index);

    juce::AudioProcessorParameter& lowEdge;
    juce::AudioProcessorParameter& highEdge;
};
