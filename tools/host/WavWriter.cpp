/*
 * Turns float audio into the bytes of a WAV file and passes them to a stream from front to back,
 * never going back to fill in a length. The constructor therefore works out every size from the
 * promised number of frames and writes the header at once. The blocks given to write() must then
 * add up to that number, in order, and finish() comes once after the last of them. Each block is
 * interleaved in a byte buffer that is kept between calls, then written in one go.
 */
#include "host/WavWriter.h"

#include <bit>
#include <climits>
#include <cmath>

namespace
{
constexpr std::uint64_t chunkHeaderBytes = 8, formatChunkBytes = chunkHeaderBytes + 16;
constexpr std::uint64_t sizesChunkBytes = chunkHeaderBytes + 28;
constexpr std::uint64_t longestRiffList = 0xffffffff;
constexpr juce::uint16 integerEncoding = 0x0001, floatEncoding = 0x0003;

// Appends the low bytes of a number, lowest first, as WAV wants: 0x0102 in 2 bytes becomes 02 01.
// Higher bytes are dropped silently.
void add (std::vector<juce::uint8>& bytes, std::uint64_t number, int numBytes)
{
    for (int i = 0; i < numBytes; ++i)
        bytes.push_back ((juce::uint8) (number >> (CHAR_BIT * i)));
}

// The array type takes only four-character literals; their closing zero is not written.
void addName (std::vector<juce::uint8>& bytes, const char (&name)[5])
{
    bytes.insert (bytes.end(), name, name + 4);
}

/** An integer of so many bits from a sample, the inverse of the reader's division by 2^(bits-1): a sample that the
    reader made comes back exactly. */
std::int64_t integerFor (float sample, int bits)
{
    const auto scale = std::ldexp (1.0, bits - 1);

    // A NaN has no nearest integer: it is written as silence.
    const auto scaled = std::isnan (sample) ? 0.0 : std::clamp ((double) sample * scale, -scale, scale - 1.0);
    // At 16 bits the scale is 32768, so -1.0 gives -32768, while 1.0 would give 32768 and is
    // clipped to 32767.
    return (std::int64_t) std::nearbyint (scaled);
}

// Fills one channel's places in interleaved frames: out starts at that channel's first sample and
// moves on a whole frame each time.
template <int bytesPerSample>
void encode (const juce::AudioBuffer<float>& audio, int channel, juce::uint8* out, std::size_t bytesPerFrame,
             bool isFloat)
{
    const auto* samples = audio.getReadPointer (channel);

    for (int frame = 0; frame < audio.getNumSamples(); ++frame, out += bytesPerFrame)
    {
        // 8-bit samples alone are unsigned, 128 for silence.
        const auto word = isFloat ? std::bit_cast<juce::uint32> (samples[frame])
                                  : (juce::uint32) integerFor (samples[frame], bytesPerSample * CHAR_BIT)
                                        ^ (bytesPerSample == 1 ? 0x80u : 0u);

        // Only the low bytes are kept, which for a negative number are its two's complement at
        // that width: -1 in 24 bits is ff ff ff.
        for (int i = 0; i < bytesPerSample; ++i)
            out[i] = (juce::uint8) (word >> (CHAR_BIT * i));
    }
}
} // namespace

WavWriter::WavWriter (juce::OutputStream& output, const WavReader::Format& formatToWrite, std::uint64_t frames)
    : stream (output), format (formatToWrite), numFrames (frames)
{
    const auto samplesBytes = numFrames * (std::uint64_t) format.bytesPerFrame();
    const auto paddedSamples = samplesBytes + (samplesBytes & 1);
    // Counts what follows the list's length field, from "WAVE" on. Three 8-bit mono frames take 3
    // bytes, 4 with the pad, so the list is 40.
    const auto listBytes = 4 + formatChunkBytes + chunkHeaderBytes + paddedSamples;
    const auto isLong = listBytes > longestRiffList;

    std::vector<juce::uint8> header;

    if (isLong)
    {
        // The 64-bit form: the lengths that do not fit in 32 bits are in the table of sizes that comes first.
        addName (header, "RF64");
        add (header, longestRiffList, 4);
        addName (header, "WAVE");
        addName (header, "ds64");
        add (header, sizesChunkBytes - chunkHeaderBytes, 4);
        // The table lies inside the list, so its own 36 bytes count too.
        add (header, listBytes + sizesChunkBytes, 8);
        add (header, samplesBytes, 8);
        add (header, numFrames, 8);
        add (header, 0, 4); // No other chunk's length is in the table.
    }
    else
    {
        addName (header, "RIFF");
        add (header, listBytes, 4);
        addName (header, "WAVE");
    }

    const auto bytesPerFrame = (std::uint64_t) format.bytesPerFrame();
    const auto rateHz = (std::uint64_t) format.sampleRate;

    addName (header, "fmt ");
    add (header, formatChunkBytes - chunkHeaderBytes, 4);
    add (header, format.isFloat ? floatEncoding : integerEncoding, 2);
    add (header, (std::uint64_t) format.numChannels, 2);
    add (header, rateHz, 4);
    add (header, rateHz * bytesPerFrame, 4);
    add (header, bytesPerFrame, 2);
    add (header, (std::uint64_t) format.bitsPerSample, 2);

    addName (header, "data");
    // The length leaves out the pad byte, though the list's length includes it.
    add (header, isLong ? longestRiffList : samplesBytes, 4);

    std::ignore = stream.write (header.data(), header.size());
}

void WavWriter::write (const juce::AudioBuffer<float>& audio)
{
    jassert (audio.getNumChannels() == format.numChannels);

    if (audio.getNumSamples() == 0)
        return;

    const auto bytesPerSample = format.bitsPerSample / CHAR_BIT;
    const auto bytesPerFrame = (std::size_t) format.bytesPerFrame();
    bytes.resize ((std::size_t) audio.getNumSamples() * bytesPerFrame);

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        // In 16-bit stereo the second channel starts at byte 2 and steps by 4.
        auto* const out = bytes.data() + channel * bytesPerSample;

        switch (bytesPerSample)
        {
            case 1: encode<1> (audio, channel, out, bytesPerFrame, false); break;
            case 2: encode<2> (audio, channel, out, bytesPerFrame, false); break;
            case 3: encode<3> (audio, channel, out, bytesPerFrame, false); break;
            default: encode<4> (audio, channel, out, bytesPerFrame, format.isFloat); break;
        }
    }

    std::ignore = stream.write (bytes.data(), bytes.size());
}

void WavWriter::finish()
{
    // The parity comes from the promised frames, as in the header, not from what was written.
    if ((numFrames * (std::uint64_t) format.bytesPerFrame()) % 2 == 1)
        std::ignore = stream.writeByte (0);
}
