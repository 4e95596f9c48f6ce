#include "processor/ZibiloAudioProcessor.h"

#include "dsp/Laws.h"

namespace
{
/** On a mono track Ardour 7 asks for a mono output and then hands over stereo buffers all the same, which JUCE answers
    with silence. If we stay stereo, it feeds the track to both channels and all is well. Its command-line programs do
    not carry its name, but their folder does.
*/
bool hostCanRunMono()
{
    const juce::File host (juce::PluginHostType::getHostPath());

    return ! host.getFileName().startsWithIgnoreCase ("ardour")
           && ! host.getParentDirectory().getFileName().startsWithIgnoreCase ("ardour");
}
} // namespace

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

    return layouts.getMainInputChannelSet() == output
           && (output == juce::AudioChannelSet::stereo()
               || (output == juce::AudioChannelSet::mono() && hostCanRunMono()));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZibiloAudioProcessor();
}
