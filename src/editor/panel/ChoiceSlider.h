#pragma once

#include "editor/panel/PanelSlider.h"
#include "processor/GUIUndoRedo.h"

/** The base of the controls that are pressed, not dragged, and so write their parameter themselves. Message thread
 * only. */
class ChoiceSlider : public PanelSlider
{
public:
    ChoiceSlider (juce::AudioProcessorParameter& parameterToSet, GUIUndoRedo& history,
                  const CustomLookAndFeel& lookToUse)
        : PanelSlider (LinearHorizontal, lookToUse), parameter (parameterToSet), undoHistory (history)
    {}

protected:
    void choose (float normalised)
    {
        setWithGesture (parameter, normalised);
        setValue (normalised, juce::dontSendNotification);
        valueChanged();
        undoHistory.sliderDragEnded (this);
    }

    juce::AudioProcessorParameter& parameter;

private:
    GUIUndoRedo& undoHistory;
};
