/*
 * Carries edits from a slider or button to a parameter at once, and the parameter's changes back
 * by a timer. The parameter's listener call just starts that timer, so the control is updated on
 * the message thread whichever thread made the change. One lock covers writes and gestures, and
 * gestureOpen keeps each begin matched by one end.
 */
#include "editor/SliderAndProcessorValueLinker.h"

SliderAndProcessorValueLinker::SliderAndProcessorValueLinker (juce::AudioProcessorParameter& parameterToUse,
                                                              juce::Slider& control)
    : parameter (parameterToUse), slider (&control)
{
    parameter.addListener (this);
    slider->addListener (this);
    refresh();
}

SliderAndProcessorValueLinker::SliderAndProcessorValueLinker (juce::AudioProcessorParameter& parameterToUse,
                                                              juce::Button& control)
    : parameter (parameterToUse), button (&control)
{
    parameter.addListener (this);
    button->addListener (this);
    showValue (juce::sendNotification);
}

SliderAndProcessorValueLinker::~SliderAndProcessorValueLinker()
{
    // The listener goes first: a change on another thread could otherwise start the timer again
    // after stopTimer().
    parameter.removeListener (this);
    stopTimer();

    // A window that closes in the middle of a drag must not leave the host writing automation.
    sliderDragEnded (slider);

    if (slider != nullptr)
        slider->removeListener (this);
    else
        button->removeListener (this);
}

void SliderAndProcessorValueLinker::parameterValueChanged (int, float)
{
    constexpr auto periodMs = 60;

    // The first change starts the timer, which then runs until the binding is destroyed.
    if (! timerStarted.exchange (true))
        startTimer (periodMs);
}

void SliderAndProcessorValueLinker::showValue (juce::NotificationType buttonNotification)
{
    const auto value = parameter.getValue();

    // Any value but 0 shows the button as on.
    if (button != nullptr)
        return button->setToggleState (value != 0.0f, buttonNotification);

    // A silent change skips valueChanged(), in which our sliders prepare their drawing.
    slider->setValue (value, juce::dontSendNotification);
    slider->valueChanged();
    slider->repaint();
}

void SliderAndProcessorValueLinker::write (float value)
{
    // The parameter calls parameterValueChanged() from within this write, so that method must not
    // take writeLock.
    const std::scoped_lock lock (writeLock);
    parameter.setValueNotifyingHost (value);
}

void SliderAndProcessorValueLinker::sliderDragStarted (juce::Slider*)
{
    const std::scoped_lock lock (writeLock);

    if (! std::exchange (gestureOpen, true))
        parameter.beginChangeGesture();
}

void SliderAndProcessorValueLinker::sliderDragEnded (juce::Slider*)
{
    const std::scoped_lock lock (writeLock);

    if (std::exchange (gestureOpen, false))
        parameter.endChangeGesture();
}
