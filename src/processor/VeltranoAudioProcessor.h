#pragma once

#include "processor/Parameters.h"

#include <vector>

/** The base of the processor: its parameters, reached by slot. Any thread, since their values are atomic. */
class VeltranoAudioProcessor : public juce::AudioProcessor
{
public:
    juce::AudioProcessorParameter& parameter (Slot::Index slot) const { return *parameterList[slot]; }

    float valueOf (Slot::Index slot) const { return parameter (slot).getValue(); }
    bool isOn (Slot::Index slot) const { return valueOf (slot) >= 0.5f; }

    const juce::NormalisableRange<float>& rangeOf (Slot::Index slot) const
    {
        return static_cast<const juce::RangedAudioParameter&> (parameter (slot)).getNormalisableRange();
    }

    ParameterValues getValues() const
    {
        ParameterValues values;

        for (std::size_t slot = 0; slot < Slot::count; ++slot)
            values[slot] = parameterList[slot]->getValue();

        return values;
    }

    /** In slot order. juce::AudioProcessor owns them. */
    std::vector<juce::AudioProcessorParameter*> parameterList;

protected:
    using AudioProcessor::AudioProcessor;
};
