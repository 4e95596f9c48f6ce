/*
 * Shows a parameter's value and unit by polling while visible, and passes mouse input on. With a
 * dragTarget set, drags and wheel moves go to that component, and the press is held back until the
 * first drag; without one, the Label handles them. A double-click opens a box for typing, whose
 * commit refreshes the text at once.
 */
#include "editor/GUISliderLabel.h"

#include "editor/Layout.h"
#include "editor/Palette.h"

GUISliderLabel::GUISliderLabel (juce::AudioProcessorParameter& parameterToShow, juce::Slider& controlToEdit)
    : parameter (parameterToShow), control (controlToEdit)
{
    makeCentred (*this, Palette::goldColour);
    updateText();
}

void GUISliderLabel::updateText()
{
    constexpr auto longestText = 16;

    // The text is made from the same reading that timerCallback() compares with, so a change in
    // between is caught by the next poll.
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

void GUISliderLabel::mouseDown (const juce::MouseEvent& event)
{
    if (dragTarget == nullptr)
        return Label::mouseDown (event);

    press.emplace (event);
    isDragging = false;
}

void GUISliderLabel::mouseDrag (const juce::MouseEvent& event)
{
    if (dragTarget == nullptr || ! press.has_value())
        return Label::mouseDrag (event);

    // The first drag delivers the stored press before itself, so the target measures from where
    // the button went down.
    if (! std::exchange (isDragging, true))
        dragTarget->mouseDown (press->getEventRelativeTo (dragTarget));

    dragTarget->mouseDrag (event.getEventRelativeTo (dragTarget));
}

void GUISliderLabel::mouseUp (const juce::MouseEvent& event)
{
    if (dragTarget == nullptr)
        return Label::mouseUp (event);

    press.reset();

    // After a plain click the target has heard no press, so it gets no release either.
    if (std::exchange (isDragging, false))
        dragTarget->mouseUp (event.getEventRelativeTo (dragTarget));
}

void GUISliderLabel::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (dragTarget == nullptr)
        return Label::mouseWheelMove (event, wheel);

    dragTarget->mouseWheelMove (event.getEventRelativeTo (dragTarget), wheel);
}

void GUISliderLabel::mouseDoubleClick (const juce::MouseEvent&)
{
    if (editBox == nullptr)
    {
        editBox = std::make_unique<TextSliderEditBox> (parameter, control);
        editBox->onCommit = [this] { updateText(); };
        addChildComponent (*editBox);
    }

    editBox->open (getFont());
}
