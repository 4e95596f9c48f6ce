#include "host/HostedPlugin.h"

namespace
{
/** VST3 parameter IDs are numbers. JUCE makes them from the plug-in's own IDs like this. */
juce::String toVst3Id (const juce::String& id)
{
    return juce::String (id.hashCode() & 0x7fffffff);
}
} // namespace

HostedPlugin::HostedPlugin (const juce::File& bundle)
{
    constexpr auto provisionalRate = 48000.0;

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (! found.isEmpty())
        instance = format.createInstanceFromDescription (*found.getFirst(), provisionalRate, blockSize);

    if (instance == nullptr)
        throw std::runtime_error ("cannot load the plug-in " + bundle.getFullPathName().toStdString());
}

juce::AudioProcessorParameter* HostedPlugin::findParameter (const juce::String& idOrName) const
{
    constexpr auto longestName = 128;

    for (int index = 0; auto* parameter = instance->getHostedParameter (index); ++index)
        if (parameter->getParameterID() == toVst3Id (idOrName)
            || parameter->getName (longestName)
                   .removeCharacters (" ")
                   .equalsIgnoreCase (idOrName.removeCharacters (" ")))
            return parameter;

    return nullptr;
}

juce::AudioProcessorParameter& HostedPlugin::getParameter (const juce::String& idOrName) const
{
    if (auto* parameter = findParameter (idOrName))
        return *parameter;

    throw std::runtime_error ("there is no parameter named \"" + idOrName.toStdString() + "\"");
}

void HostedPlugin::set (const juce::String& idOrName, const juce::String& text)
{
    auto& parameter = getParameter (idOrName);
    parameter.setValue (parameter.getValueForText (text));
}

void HostedPlugin::prepare (double sampleRate, int numChannels)
{
    const auto channels = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    instance->releaseResources();

    if (! instance->setBusesLayout ({ { channels }, { channels } }))
        throw std::runtime_error ("the plug-in does not take " + std::to_string (numChannels) + " channels");

    // JUCE asks for the latency before it activates a plug-in, so only the second activation learns the right one.
    instance->prepareToPlay (sampleRate, blockSize);
    instance->releaseResources();
    instance->prepareToPlay (sampleRate, blockSize);
}

void HostedPlugin::process (juce::AudioBuffer<float>& audio)
{
    juce::MidiBuffer noMidi;

    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const auto length = std::min (blockSize, audio.getNumSamples() - start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
        instance->processBlock (block, noMidi);
    }
}

juce::AudioBuffer<float> HostedPlugin::render (const juce::AudioBuffer<float>& input, double sampleRate)
{
    prepare (sampleRate, input.getNumChannels());
    const auto latency = instance->getLatencySamples();
    const auto length = input.getNumSamples();

    juce::AudioBuffer<float> audio;
    audio.makeCopyOf (input);
    audio.setSize (input.getNumChannels(), length + latency, true, true);
    process (audio);

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        std::shift_left (audio.getWritePointer (channel), audio.getWritePointer (channel) + length + latency, latency);

    audio.setSize (input.getNumChannels(), length, true, false, true);
    return audio;
}
