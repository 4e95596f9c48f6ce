#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <span>
#include <variant>

/** Reads the samples of a WAV file from its bytes, whatever they hold. It walks the chunks with every length checked
    against the bytes that remain, reads the format, the samples and, in the 64-bit form, the table of sizes, and skips
    every other chunk unread. It takes what the plug-in can play, mono or stereo in 8, 16, 24 or 32-bit integers or
    32-bit floats at 1 Hz to 1 MHz, and gives the same floats, bit for bit, as JUCE's own WAV reader. Any thread.
*/
class WavReader
{
public:
    struct Recording
    {
        juce::AudioBuffer<float> audio;
        double sampleRate;
        int bitsPerSample;
    };

    static constexpr juce::int64 mostFrames = 1 << 30;
    static constexpr int mostFrameBytes = 2 * 4; // Stereo, in 32 bits.

    /** The recording, or why it is not taken, in words that follow "cannot read FILE: ". */
    static std::variant<Recording, juce::String> read (std::span<const juce::uint8> bytes);
};
