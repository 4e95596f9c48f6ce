#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** What a host hears of a processor's parameters, a text for each: "(" begins a gesture, "=" is one value or several in
    a row, and ")" ends the gesture. For one thread at a time.
*/
class EditLog final : private juce::AudioProcessorListener
{
public:
    explicit EditLog (juce::AudioProcessor& processorToHear) : processor (processorToHear)
    {
        processor.addListener (this);
    }
    ~EditLog() override { stopListening(); }

    void stopListening() { processor.removeListener (this); }

    std::string of (std::size_t index) const { return texts.contains (index) ? texts.at (index) : ""; }
    std::size_t numEditedParameters() const { return texts.size(); }
    void clear() { texts.clear(); }

private:
    void add (int index, char event)
    {
        if (auto& text = texts[(std::size_t) index]; event != '=' || ! text.ends_with ('='))
            text += event;
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { add (index, '('); }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { add (index, '='); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { add (index, ')'); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
    std::map<std::size_t, std::string> texts;
};
