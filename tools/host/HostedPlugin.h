#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** One instance of a VST3 effect, driven as a host must drive it: a layout, then a preparation, then blocks no longer
    than prepared. Failures are thrown as std::runtime_error. Message thread only.
*/
class HostedPlugin
{
public:
    static constexpr int blockSize = 512;

    explicit HostedPlugin (const juce::File& bundle);

    /** By ID or by name, whatever its case and spaces; null if there is none. */
    juce::AudioProcessorParameter* findParameter (const juce::String& idOrName) const;

    /** The same, when there must be one. */
    juce::AudioProcessorParameter& getParameter (const juce::String& idOrName) const;

    /** Sets a parameter from a text, as the plug-in itself reads it. */
    void set (const juce::String& idOrName, const juce::String& text);

    void prepare (double sampleRate, int numChannels);

    /** Processes the audio in place, a block at a time. */
    void process (juce::AudioBuffer<float>& audio);

    /** Prepares, processes, and returns audio of the same length with the plug-in's latency taken out. */
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, double sampleRate);

    juce::AudioPluginInstance& getInstance() const { return *instance; }

private:
    std::unique_ptr<juce::AudioPluginInstance> instance;
};
