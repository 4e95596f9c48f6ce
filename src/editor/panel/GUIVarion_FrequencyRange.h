#pragma once

#include "editor/CustomLookAndFeel.h"
#include "editor/panel/GimpedSlider.h"
#include "processor/GUIUndoRedo.h"

/** The side-chain band as a lit stretch between two handles. A handle moves its edge, even past the other; the stretch
    moves both; a double-click restores the defaults. Message thread only.
*/
class GUIVarion_FrequencyRange final : public juce::Component
{
public:
    GUIVarion_FrequencyRange (juce::AudioProcessorParameter& low, juce::AudioProcessorParameter& high, GUIUndoRedo&,
                              const CustomLookAndFeel&);
    ~GUIVarion_FrequencyRange() override { endBandDrag(); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override { endBandDrag(); }
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    GimpedSlider lowSlider { [this] { return getHandle (-1.0f); } };
    GimpedSlider highSlider { [this] { return getHandle (1.0f); } };

    /** Called after the user has moved an edge. */
    std::function<void()> onBandMoved = [] {};

private:
    /** The handle on one side of the band's centre: -1 for the low one, 1 for the high one. */
    juce::Rectangle<float> getHandle (float side) const;
    void endBandDrag();

    juce::AudioProcessorParameter& lowParameter;
    juce::AudioProcessorParameter& highParameter;
    GUIUndoRedo& undoHistory;
    const CustomLookAndFeel& look;

    bool bandDragging = false;
    bool gestureOpen = false; ///< From a band drag's first movement to its end.
    float lowAtPress = 0.0f;
    float highAtPress = 0.0f;
};
