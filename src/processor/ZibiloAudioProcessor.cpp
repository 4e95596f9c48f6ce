#include "processor/ZibiloAudioProcessor.h"

#include "dsp/Laws.h"

ZibiloAudioProcessor::ZibiloAudioProcessor()
    : VeltranoAudioProcessor (BusesProperties()
                                  .withInput ("Input", juce::AudioChannelSet::stereo())
                                  .withOutput ("Output", juce::AudioChannelSet::stereo()))
{
    for (auto& created : createParameters())
    {
        parameterList.push_back (created.get());
        addParameter (created.release());
    }

    // The other smoothers stay normalised.
    for (const auto slot : { Slot::thresh, Slot::knee, Slot::ratio, Slot::output })
        smoothers[slot].mapping = [&range = rangeOf (slot)] (float v)
        { return range.convertFrom0to1 (std::clamp (v, 0.0f, 1.0f)); };

    smoothers[Slot::atk].mapping = [] (float v) { return attackLaw.toMs (v); };
    smoothers[Slot::rel].mapping = [] (float v) { return releaseLaw.toMs (v); };

    undoHistory.seedWithDefaults();
}

bool ZibiloAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    return (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo())
           && layouts.getMainInputChannelSet() == output;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZibiloAudioProcessor();
}
