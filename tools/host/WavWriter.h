#pragma once

#include "host/WavReader.h"

#include <juce_core/juce_core.h>

/** Writes a WAV file to a stream a block at a time: its header, which the number of frames settles beforehand, then
    the samples in the format that the reader read. Integers are scaled by the exact inverse of the reader's scale,
    2^(n-1), rounded to the nearest and clipped only where they lie outside the format, so that what the reader gives
    comes back in the same bytes; floats are written as they are. A file of 4 GB or more is written in the 64-bit form.
    One thread at a time.
*/
class WavWriter
{
public:
    /** Writes the header at once. */
    WavWriter (juce::OutputStream&, const WavReader::Format&, std::uint64_t numFrames);

    /** Writes all the frames of a buffer that has the format's channels. */
    void write (const juce::AudioBuffer<float>&);

    /** Ends the samples with their pad byte, if they take an odd number of bytes. */
    void finish();

private:
    juce::OutputStream& stream;
    WavReader::Format format;
    std::uint64_t numFrames;
    std::vector<juce::uint8> bytes;
};
