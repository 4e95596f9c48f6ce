#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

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

    /** Fills a block with the next frames of the input, all the block holds. */
    using Input = std::function<void (juce::AudioBuffer<float>& block)>;

    /** Takes the next frames of the output. */
    using Output = std::function<void (const juce::AudioBuffer<float>& block)>;

    /** The same, a block at a time: the input's frames are asked for in order, and the output of as many frames given
        out in order, without ever holding more than a block. The blocks are those of the whole, so that the samples
        are too. */
    void render (std::uint64_t numFrames, double sampleRate, int numChannels, const Input&, const Output&);

    juce::AudioPluginInstance& getInstance() const { return *instance; }

private:
    std::unique_ptr<juce::AudioPluginInstance> instance;
};
