#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <memory>
#include <span>
#include <variant>

/** Reads the samples of a WAV file, whatever its bytes hold, a block at a time. It walks the chunks with every length
    checked against the bytes that the file has, reads the format, the samples and, in the 64-bit form, the table of
    sizes, and skips every other chunk unread. It takes what the plug-in can play, mono or stereo in 8, 16, 24 or
    32-bit integers or 32-bit floats at 1 Hz to 1 MHz, and its floats are, bit for bit, those of JUCE's own WAV reader.

    It reads what other tools write as they do, and says what was odd: the lengths that a writer to a pipe leaves
    unfilled and a list length of 0 mean that the samples run to the end of the file, and of samples cut off it reads
    the whole frames that are there. A file with two format chunks or two chunks of samples is refused, since nothing
    says which of them is meant.

    One thread at a time.
*/
class WavReader
{
public:
    /** Copies bytes from a position in the file into a range and says how many it copied: all of them, but for an
        error or the end of the file. */
    using Source = std::function<std::size_t (std::uint64_t position, std::span<juce::uint8> into)>;

    struct Format
    {
        double sampleRate;
        int numChannels;
        int bitsPerSample;
        bool isFloat;

        int bytesPerFrame() const { return numChannels * bitsPerSample / 8; }
    };

    struct Recording
    {
        juce::AudioBuffer<float> audio;
        double sampleRate;
        int bitsPerSample;
        bool isFloat = false;
        juce::StringArray warnings;
    };

    /** The reader of a file of so many bytes, or why it is not taken, in words that follow "cannot read FILE: ". */
    static std::variant<std::unique_ptr<WavReader>, juce::String> open (Source, std::uint64_t fileBytes);

    const Format& getFormat() const { return format; }
    std::uint64_t getNumFrames() const { return numFrames; }

    /** What was odd in the file though it could be read, each in words that follow "FILE: ". */
    const juce::StringArray& getWarnings() const { return warnings; }

    /** Decodes the next frames into the start of each channel of a buffer, as many as it holds or remain, and says how
        many: fewer only when the source fails. */
    int readNext (juce::AudioBuffer<float>& into);

    /** The whole recording in a run of bytes, read a block at a time. */
    static std::variant<Recording, juce::String> read (std::span<const juce::uint8> bytes);

private:
    WavReader (Source, Format, std::uint64_t samplesAt, std::uint64_t numFrames, juce::StringArray warnings);

    Source source;
    Format format;
    std::uint64_t samplesAt, numFrames, framesRead = 0;
    juce::StringArray warnings;
    std::vector<juce::uint8> bytes;
};
