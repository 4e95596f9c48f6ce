/*
 * Loads a VST3 bundle through JUCE and runs audio through it in blocks of at most blockSize
 * frames. Both forms of render end in the streaming one, which prepares the plug-in itself, while
 * process relies on an earlier prepare for the same number of channels. Layout and activation
 * belong to the one instance, so they carry over between calls.
 */
#include "host/HostedPlugin.h"

namespace
{
/** VST3 parameter IDs are numbers. JUCE makes them from the plug-in's own IDs like this. */
juce::String toVst3Id (const juce::String& id)
{
    // The mask clears the sign bit, since a hash may be negative: -1 becomes 2147483647. The ID is
    // made a decimal text because getParameterID gives text.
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

    // A null past the last index ends the loop. The first match wins, by hashed ID or by name.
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
    // VST3 takes a new layout only while the plug-in is inactive, so an earlier preparation is
    // undone first.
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
        // Refers to the caller's samples instead of copying them, so the result lands in place.
        // 1300 samples go as 512, 512 and 276.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
        instance->processBlock (block, noMidi);
    }
}

juce::AudioBuffer<float> HostedPlugin::render (const juce::AudioBuffer<float>& input, double sampleRate)
{
    const auto numChannels = input.getNumChannels();
    juce::AudioBuffer<float> output (numChannels, input.getNumSamples());
    // Frames are asked for and given out in order, the input's length in total, so these two
    // counters are enough to place each block.
    auto numRead = 0, numWritten = 0;

    const auto readInput = [&] (juce::AudioBuffer<float>& block)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            block.copyFrom (channel, 0, input, channel, numRead, block.getNumSamples());

        numRead += block.getNumSamples();
    };

    const auto writeOutput = [&] (const juce::AudioBuffer<float>& block)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            output.copyFrom (channel, numWritten, block, channel, 0, block.getNumSamples());

        numWritten += block.getNumSamples();
    };

    render ((std::uint64_t) input.getNumSamples(), sampleRate, numChannels, readInput, writeOutput);
    return output;
}

void HostedPlugin::render (std::uint64_t numFrames, double sampleRate, int numChannels, const Input& readInput,
                           const Output& writeOutput)
{
    prepare (sampleRate, numChannels);

    // The latency's worth of silence after the input plays its tail out; as many frames before the output are dropped.
    const auto latency = (std::uint64_t) instance->getLatencySamples();
    const auto numProcessed = numFrames + latency;

    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer noMidi;

    for (std::uint64_t start = 0; start < numProcessed; start += blockSize)
    {
        const auto length = (int) std::min<std::uint64_t> (blockSize, numProcessed - start);
        // The inner minimum keeps the unsigned difference from wrapping once the input is used up.
        // With 1000 frames and a latency of 100, the blocks are 512, 512 and 76 long and take 512,
        // 488 and 0 input frames.
        const auto numInput =
            (int) std::min<std::uint64_t> ((std::uint64_t) length, numFrames - std::min (start, numFrames));
        auto* const* const channels = block.getArrayOfWritePointers();

        if (numInput > 0)
        {
            juce::AudioBuffer<float> input (channels, numChannels, 0, numInput);
            readInput (input);
        }

        // The block still holds earlier output, so whatever the input does not fill has to be
        // silenced.
        for (int channel = 0; channel < numChannels; ++channel)
            std::fill (channels[channel] + numInput, channels[channel] + length, 0.0f);

        juce::AudioBuffer<float> processed (channels, numChannels, 0, length);
        instance->processBlock (processed, noMidi);

        // Output frame 0 lies at position latency of the processed stream. In the same example the
        // blocks give out 412, 512 and 76 frames, 1000 in all. With a latency of 600 the first
        // block has from 600 and to 512, and is dropped whole.
        const auto from = std::max (start, latency),
                   to = std::min (start + (std::uint64_t) length, latency + numFrames);

        if (from < to)
            writeOutput (juce::AudioBuffer<float> (channels, numChannels, (int) (from - start), (int) (to - from)));
    }
}
