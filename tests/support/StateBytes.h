#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Wraps a text as state bytes, by hand: a magic number, the length, the text and a zero. */
inline juce::MemoryBlock stateBytes (const std::string& text)
{
    std::string bytes = "\x56\x43\x32\x21";

    for (const auto shift : { 0, 8, 16, 24 })
        bytes += (char) (text.size() >> shift);

    bytes += text + '\0';
    return { bytes.data(), bytes.size() };
}

inline juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock bytes;
    processor.getStateInformation (bytes);
    return bytes;
}

inline void restore (juce::AudioProcessor& processor, const juce::MemoryBlock& bytes)
{
    processor.setStateInformation (bytes.getData(), (int) bytes.getSize());
}
