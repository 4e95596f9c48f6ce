#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <mutex>

/** Keeps one parameter and one control in step. An edit of the control sets the parameter at once; from the parameter's
    first change on, a timer copies its value into the control. Message thread only, though the parameter may change
    on any thread. The control must outlive the binding.
*/
class SliderAndProcessorValueLinker final : private juce::Timer,
                                            private juce::AudioProcessorParameter::Listener,
                                            private juce::Slider::Listener,
                                            private juce::Button::Listener
{
public:
    SliderAndProcessorValueLinker (juce::AudioProcessorParameter&, juce::Slider&);
    SliderAndProcessorValueLinker (juce::AudioProcessorParameter&, juce::Button&);
    ~SliderAndProcessorValueLinker() override;

    /** Shows the parameter's value now, and tells none of the control's listeners. */
    void refresh() { showValue (juce::dontSendNotification); }

private:
    void showValue (juce::NotificationType buttonNotification);
    void write (float value);

    void timerCallback() override { showValue (juce::sendNotification); }
    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}
    void sliderValueChanged (juce::Slider*) override { write ((float) slider->getValue()); }
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override { write (button->getToggleState() ? 1.0f : 0.0f); }

    juce::AudioProcessorParameter& parameter;
    juce::Slider* const slider = nullptr; // One of these two is set.
    juce::Button* const button = nullptr;

    std::mutex writeLock;
    bool gestureOpen = false;
    std::atomic<bool> timerStarted { false };
};
