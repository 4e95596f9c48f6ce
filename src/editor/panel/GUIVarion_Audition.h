#pragma once

#include "editor/panel/ChoiceSlider.h"

/** Two halves, one for each audition mode. A press on a half turns its mode on, or off if it is on. Message thread
 * only. */
class GUIVarion_Audition final : public ChoiceSlider
{
public:
    GUIVarion_Audition (juce::AudioProcessorParameter&, GUIUndoRedo&, const CustomLookAndFeel&);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void valueChanged() override;

    /** Drawn faint while an audition mode is on. */
    std::vector<juce::Component*> dimmedComponents;

private:
    AuditionMode getMode() const { return (AuditionMode) getChoiceIndex (parameter); }
    void paintHalf (juce::Graphics&, AuditionMode, const juce::String& text) const;

    juce::Rectangle<float> differenceArea, filterArea;

    /** Invisible. They are there to give each half a tooltip of its own. */
    juce::TextButton differenceButton { {}, "Preview de-esser effect" };
    juce::TextButton filterButton { {}, "Preview de-esser frequency range" };
};
