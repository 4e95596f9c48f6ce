#include "editor/GUISliderLabel.h"

#include "editor/Layout.h"
#include "editor/Palette.h"

GUISliderLabel::GUISliderLabel (juce::AudioProcessorParameter& parameterToShow) : parameter (parameterToShow)
{
    makeCentred (*this, Palette::goldColour);
    updateText();
}

void GUISliderLabel::updateText()
{
    constexpr auto longestText = 16;

    lastValue = parameter.getValue();
    setText (parameter.getText (lastValue, longestText) + " " + parameter.getLabel(), juce::dontSendNotification);
}

void GUISliderLabel::visibilityChanged()
{
    constexpr auto pollPeriodMs = 16;

    if (isVisible())
        startTimer (pollPeriodMs);
    else
        stopTimer();
}

void GUISliderLabel::timerCallback()
{
    if (parameter.getValue() != lastValue)
        updateText();
}

void GUISliderLabel::mouseDoubleClick (const juce::MouseEvent&)
{
    if (editBox == nullptr)
    {
        editBox = std::make_unique<TextSliderEditBox> (parameter);
        editBox->onCommit = [this] { updateText(); };
        addChildComponent (*editBox);
    }

    editBox->open (getFont());
}
