#include "host/WavReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <optional>

namespace
{
constexpr juce::uint32 highestRateHz = 1'000'000;
constexpr auto mostChannels = 2;
constexpr auto floatBits = 32;

constexpr std::uint64_t chunkHeaderBytes = 8; // Its name, then the length of what follows.
constexpr std::uint64_t firstChunkAt = 12;    // After "RIFF", the length of the rest and "WAVE".
constexpr std::uint64_t shortestFormatChunk = 16, shortestExtensibleChunk = 40, shortestSizesChunk = 28;
constexpr std::size_t extensibleGuidAt = 24;

enum Encoding : juce::uint32
{
    integers = 0x0001,
    floats = 0x0003,
    extensible = 0xfffe // Names its encoding in a GUID.
};

using Guid = std::array<juce::uint8, 16>;

constexpr Guid pcmGuid {
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71
};
constexpr Guid floatGuid { 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                           0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
constexpr Guid ambisonicPcmGuid { 0x01, 0x00, 0x00, 0x00, 0x21, 0x07, 0xd3, 0x11,
                                  0x86, 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00 };

using Bytes = std::span<const juce::uint8>;

/** A little-endian number of N bytes, from a range that holds them. */
template <typename Number, std::size_t numBytes = sizeof (Number)>
Number littleEndian (std::span<const juce::uint8, numBytes> bytes)
{
    Number number = 0;

    for (std::size_t i = 0; i < numBytes; ++i)
        number |= (Number) ((Number) bytes[i] << (CHAR_BIT * i));

    return number;
}

template <typename Number>
Number littleEndianAt (Bytes bytes, std::size_t at)
{
    return littleEndian<Number> (bytes.subspan (at).first<sizeof (Number)>());
}

constexpr juce::uint32 nameOf (const char (&name)[5])
{
    return (juce::uint32) name[0] | (juce::uint32) name[1] << 8 | (juce::uint32) name[2] << 16
           | (juce::uint32) name[3] << 24;
}

struct Chunk
{
    juce::uint32 name;
    std::uint64_t length;

    /** As much of it as the bytes hold: less than its length when the file is cut. */
    Bytes body;
};

/** The chunk whose header starts at a position, if the bytes hold its header. Its length is the one in the header
    unless another is given. */
std::optional<Chunk> chunkAt (Bytes bytes, std::uint64_t at, std::optional<std::uint64_t> length = {})
{
    if (at > bytes.size() || bytes.size() - at < chunkHeaderBytes)
        return std::nullopt;

    const auto body = bytes.subspan ((std::size_t) (at + chunkHeaderBytes));
    const auto actualLength = length.value_or (littleEndianAt<juce::uint32> (bytes, (std::size_t) at + 4));

    return Chunk { littleEndianAt<juce::uint32> (bytes, (std::size_t) at), actualLength,
                   body.first ((std::size_t) std::min<std::uint64_t> (actualLength, body.size())) };
}

/** Where the chunk after this one starts, if the bytes hold this one whole with its pad byte. */
std::optional<std::uint64_t> nextChunkAt (Bytes bytes, std::uint64_t at, const Chunk& chunk)
{
    const auto padded = chunk.length + (chunk.length & 1);

    if (padded > bytes.size() - at - chunkHeaderBytes)
        return std::nullopt;

    return at + chunkHeaderBytes + padded;
}

/** The two chunks that are read. */
struct Layout
{
    std::optional<Chunk> format, samples;
};

/** Finds the first format chunk and the first chunk of samples among those that start before the end of the list.
    The 64-bit form gives the samples' length in its table of sizes. */
Layout findChunks (Bytes bytes, std::uint64_t at, std::uint64_t listEnd, std::optional<std::uint64_t> samplesLength)
{
    Layout layout;

    while (at < listEnd && ! (layout.format && layout.samples))
    {
        auto chunk = chunkAt (bytes, at);

        if (! chunk)
            break;

        if (chunk->name == nameOf ("fmt ") && ! layout.format)
        {
            layout.format = chunk;
        }
        else if (chunk->name == nameOf ("data") && ! layout.samples)
        {
            chunk = chunkAt (bytes, at, samplesLength);
            layout.samples = chunk;
        }

        const auto next = nextChunkAt (bytes, at, *chunk);

        if (! next)
            break;

        at = *next;
    }

    return layout;
}

/** The chunks of a file in either form, or nothing when it is not a WAV file. */
std::optional<Layout> layoutOf (Bytes bytes)
{
    if (bytes.size() < firstChunkAt || littleEndianAt<juce::uint32> (bytes, 8) != nameOf ("WAVE"))
        return std::nullopt;

    const auto form = littleEndianAt<juce::uint32> (bytes, 0);

    // A list that says it is longer than the file ends with the file.
    const auto listEnd = [&] (std::uint64_t length)
    { return chunkHeaderBytes + std::min<std::uint64_t> (length, bytes.size()); };

    if (form == nameOf ("RIFF"))
        return findChunks (bytes, firstChunkAt, listEnd (littleEndianAt<juce::uint32> (bytes, 4)), std::nullopt);

    if (form != nameOf ("RF64"))
        return std::nullopt;

    // The 64-bit form's first chunk is a table of sizes, which replace the lengths of the list and of the samples.
    const auto sizes = chunkAt (bytes, firstChunkAt);

    if (! sizes || sizes->name != nameOf ("ds64") || sizes->length < shortestSizesChunk
        || sizes->body.size() < shortestSizesChunk)
        return std::nullopt;

    const auto next = nextChunkAt (bytes, firstChunkAt, *sizes);

    if (! next)
        return Layout {};

    return findChunks (bytes, *next, listEnd (littleEndianAt<std::uint64_t> (sizes->body, 0)),
                       littleEndianAt<std::uint64_t> (sizes->body, 8));
}

struct Format
{
    juce::uint32 encoding;
    int numChannels;
    juce::uint32 rateHz;
    int bits;

    int bytesPerFrame() const { return numChannels * bits / CHAR_BIT; }
};

/** The encoding that an extensible format chunk names, in the terms of the short form. */
juce::uint32 encodingOf (std::span<const juce::uint8, 16> guid)
{
    if (std::ranges::equal (guid, floatGuid))
        return floats;

    if (std::ranges::equal (guid, pcmGuid) || std::ranges::equal (guid, ambisonicPcmGuid))
        return integers;

    return littleEndian<juce::uint32> (guid.first<4>());
}

bool takesBits (juce::uint32 encoding, int bits)
{
    return encoding == floats ? bits == floatBits : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
}

std::variant<Format, juce::String> readFormat (const Chunk& chunk)
{
    const juce::String cutShort ("its format chunk is cut short");
    const juce::String taken ("use 8, 16, 24 or 32-bit integers, or 32-bit floats");
    const auto body = chunk.body;

    const auto holds = [&] (std::uint64_t length) { return chunk.length >= length && body.size() >= length; };

    if (! holds (shortestFormatChunk))
        return cutShort;

    // The bytes per second and per frame, in between, follow from the rest.
    Format format { littleEndianAt<juce::uint16> (body, 0), littleEndianAt<juce::uint16> (body, 2),
                    littleEndianAt<juce::uint32> (body, 4), littleEndianAt<juce::uint16> (body, 14) };

    if (format.encoding == extensible)
    {
        if (! holds (shortestExtensibleChunk))
            return cutShort;

        format.encoding = encodingOf (body.subspan (extensibleGuidAt).first<16>());
    }

    if (format.encoding != integers && format.encoding != floats)
        return "encoded samples (format 0x" + juce::String::toHexString ((int) format.encoding).paddedLeft ('0', 4)
               + ") are not supported; " + taken;

    if (! takesBits (format.encoding, format.bits))
        return juce::String (format.bits) + "-bit " + (format.encoding == floats ? "float " : "")
               + "samples are not supported; " + taken;

    if (format.rateHz == 0 || format.rateHz > highestRateHz)
        return "a sample rate of " + juce::String (format.rateHz) + " Hz is not supported; use 1 to "
               + juce::String (highestRateHz) + " Hz";

    if (format.numChannels == 0 || format.numChannels > mostChannels)
        return juce::String ("it is neither mono nor stereo");

    return format;
}

//======================================================================================================================
/** A sample's bytes in the top of a 32-bit word, the rest zero. */
template <int bytesPerSample>
juce::uint32 topAligned (const juce::uint8* sample)
{
    juce::uint32 word = 0;

    for (int i = 0; i < bytesPerSample; ++i)
        word |= (juce::uint32) sample[i] << (CHAR_BIT * (4 - bytesPerSample + i));

    return word;
}

/** The float nearest 0x7fffffff is 2^31, so this is 2^-31 exactly and scaling by it rounds nothing: the one rounding
    is that of the 32-bit integer to a float. */
constexpr auto integerScale = 1.0f / static_cast<float> (0x7fffffff);

template <int bytesPerSample>
float integerSample (const juce::uint8* sample)
{
    constexpr juce::uint32 signBit = 0x80000000;

    // 8-bit samples alone are unsigned, 128 for silence.
    const auto word = topAligned<bytesPerSample> (sample) ^ (bytesPerSample == 1 ? signBit : 0);
    return (float) (juce::int32) word * integerScale;
}

float floatSample (const juce::uint8* sample)
{
    return std::bit_cast<float> (topAligned<4> (sample));
}

template <int bytesPerSample, auto toFloat>
void decode (Bytes samples, juce::AudioBuffer<float>& audio)
{
    const auto numChannels = audio.getNumChannels();
    const auto bytesPerFrame = (std::size_t) (numChannels * bytesPerSample);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* const out = audio.getWritePointer (channel);
        const auto* sample = samples.data() + channel * bytesPerSample;

        for (int frame = 0; frame < audio.getNumSamples(); ++frame, sample += bytesPerFrame)
            out[frame] = toFloat (sample);
    }
}

/** Decodes whole frames, which the samples hold. */
void decode (Bytes samples, const Format& format, juce::AudioBuffer<float>& audio)
{
    if (format.encoding == floats)
        return decode<4, floatSample> (samples, audio);

    switch (format.bits)
    {
        case 8: return decode<1, integerSample<1>> (samples, audio);
        case 16: return decode<2, integerSample<2>> (samples, audio);
        case 24: return decode<3, integerSample<3>> (samples, audio);
        default: return decode<4, integerSample<4>> (samples, audio);
    }
}
} // namespace

std::variant<WavReader::Recording, juce::String> WavReader::read (std::span<const juce::uint8> bytes)
{
    const auto layout = layoutOf (bytes);

    if (! layout || ! layout->format)
        return juce::String ("it is not a WAV file");

    const auto formatOrWhy = readFormat (*layout->format);

    if (const auto* why = std::get_if<juce::String> (&formatOrWhy))
        return *why;

    const auto format = std::get<Format> (formatOrWhy);
    const auto endIsMissing = juce::String ("its end is missing");

    if (! layout->samples)
        return endIsMissing;

    const auto& samples = *layout->samples;
    const auto numFrames = samples.length / (std::uint64_t) format.bytesPerFrame();

    if (numFrames > (std::uint64_t) mostFrames)
        return juce::String ("it is too long");

    if (numFrames * (std::uint64_t) format.bytesPerFrame() > samples.body.size())
        return endIsMissing;

    Recording recording { { format.numChannels, (int) numFrames }, (double) format.rateHz, format.bits };
    decode (samples.body, format, recording.audio);
    return recording;
}
