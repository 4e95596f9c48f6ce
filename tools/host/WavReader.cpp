#include "host/WavReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <limits>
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

/** What a writer to a pipe leaves in a length that it cannot go back to fill in. */
constexpr juce::uint32 unfilledLength = 0xffffffff;

/** The file as a source and its length, through which every read is checked. */
struct File
{
    const WavReader::Source& source;
    std::uint64_t numBytes;

    /** How many of a number of bytes from a position on the file holds. */
    std::uint64_t bytesFrom (std::uint64_t at, std::uint64_t wanted) const
    {
        return at >= numBytes ? 0 : std::min (wanted, numBytes - at);
    }

    /** N bytes from a position on, if the file holds them all. */
    template <std::size_t numWanted>
    std::optional<std::array<juce::uint8, numWanted>> bytesAt (std::uint64_t at) const
    {
        std::array<juce::uint8, numWanted> bytes {};

        if (bytesFrom (at, numWanted) < numWanted || source (at, bytes) != numWanted)
            return std::nullopt;

        return bytes;
    }
};

struct Chunk
{
    juce::uint32 name;
    std::uint64_t at, length;
    bool isUnfilled = false;

    std::uint64_t bodyAt() const { return at + chunkHeaderBytes; }
};

/** The chunk whose header starts at a position, if the file holds its header. */
std::optional<Chunk> chunkAt (const File& file, std::uint64_t at)
{
    const auto header = file.bytesAt<chunkHeaderBytes> (at);

    if (! header)
        return std::nullopt;

    return Chunk { littleEndianAt<juce::uint32> (*header, 0), at, littleEndianAt<juce::uint32> (*header, 4) };
}

/** Where the chunk after this one starts, if the file holds this one whole with its pad byte. */
std::optional<std::uint64_t> nextChunkAt (const File& file, const Chunk& chunk)
{
    const auto padded = chunk.length + (chunk.length & 1);

    if (padded < chunk.length || file.bytesFrom (chunk.bodyAt(), padded) < padded)
        return std::nullopt;

    return chunk.bodyAt() + padded;
}

/** The two chunks that are read, or why the file is refused. */
struct Layout
{
    std::optional<Chunk> format, samples;
    juce::String refusal;
};

Layout refused (const juce::String& why)
{
    Layout layout;
    layout.refusal = why;
    return layout;
}

/** Finds the format chunk and the chunk of samples among those that start before the end of the list, and refuses a
    second of either. The 64-bit form gives the samples' length in its table of sizes. */
Layout findChunks (const File& file, std::uint64_t at, std::uint64_t listEnd,
                   std::optional<std::uint64_t> samplesLength)
{
    Layout layout;

    while (at < listEnd)
    {
        auto chunk = chunkAt (file, at);

        if (! chunk)
            break;

        if (chunk->name == nameOf ("fmt "))
        {
            if (layout.format)
                return refused ("it has two format chunks");

            layout.format = chunk;
        }
        else if (chunk->name == nameOf ("data"))
        {
            if (layout.samples)
                return refused ("it has two chunks of samples");

            chunk->length = samplesLength.value_or (chunk->length);
            chunk->isUnfilled = ! samplesLength && chunk->length == unfilledLength;
            layout.samples = chunk;

            // Samples of unfilled length run to the end of the file: what lies past 4 GB is theirs, not chunks.
            if (chunk->isUnfilled)
                break;
        }

        const auto next = nextChunkAt (file, *chunk);

        if (! next)
            break;

        at = *next;
    }

    return layout;
}

/** The chunks of a file in either form. A list length of 0, or one that is unfilled, means the list ends with the
    file; so does one that is longer than the file. */
Layout layoutOf (const File& file, juce::StringArray& warnings)
{
    const juce::String notWav ("it is not a WAV file");
    const auto header = file.bytesAt<firstChunkAt> (0);

    if (! header || littleEndianAt<juce::uint32> (*header, 8) != nameOf ("WAVE"))
        return refused (notWav);

    const auto form = littleEndianAt<juce::uint32> (*header, 0);

    const auto listEnd = [&] (std::uint64_t length)
    {
        if (length == 0)
            warnings.add ("its header gives it a length of 0; it is read to its end");

        return length == 0 || length == unfilledLength ? file.numBytes
                                                       : chunkHeaderBytes + std::min (length, file.numBytes);
    };

    if (form == nameOf ("RIFF"))
        return findChunks (file, firstChunkAt, listEnd (littleEndianAt<juce::uint32> (*header, 4)), std::nullopt);

    if (form != nameOf ("RF64"))
        return refused (notWav);

    // The 64-bit form's first chunk is a table of sizes, which replace the lengths of the list and of the samples. A
    // writer to a pipe leaves them 0.
    const auto sizes = chunkAt (file, firstChunkAt);
    const auto table = file.bytesAt<shortestSizesChunk> (firstChunkAt + chunkHeaderBytes);

    if (! sizes || sizes->name != nameOf ("ds64") || sizes->length < shortestSizesChunk || ! table)
        return refused (notWav);

    const auto next = nextChunkAt (file, *sizes);

    if (! next)
        return {};

    const auto listLength = littleEndianAt<std::uint64_t> (*table, 0);
    const auto samplesLength = littleEndianAt<std::uint64_t> (*table, 8);

    return findChunks (file, *next, listLength == 0 ? file.numBytes : listEnd (listLength),
                       samplesLength == 0 && listLength == 0 ? std::optional<std::uint64_t> {}
                                                             : std::optional { samplesLength });
}

struct FormatChunk
{
    juce::uint32 encoding;
    int numChannels;
    juce::uint32 rateHz;
    int bits;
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

std::variant<FormatChunk, juce::String> readFormat (const File& file, const Chunk& chunk)
{
    const juce::String cutShort ("its format chunk is cut short");
    const juce::String taken ("use 8, 16, 24 or 32-bit integers, or 32-bit floats");

    std::array<juce::uint8, shortestExtensibleChunk> bytes {};
    const auto numHeld = std::min (chunk.length, file.bytesFrom (chunk.bodyAt(), bytes.size()));
    const Bytes body (bytes.data(), (std::size_t) numHeld);

    if (file.source (chunk.bodyAt(), { bytes.data(), body.size() }) != body.size())
        return cutShort;

    const auto holds = [&] (std::uint64_t length) { return body.size() >= length; };

    if (! holds (shortestFormatChunk))
        return cutShort;

    // The bytes per second and per frame, in between, follow from the rest.
    FormatChunk format { littleEndianAt<juce::uint16> (body, 0), littleEndianAt<juce::uint16> (body, 2),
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
void decode (Bytes samples, juce::AudioBuffer<float>& audio, int numFrames)
{
    const auto numChannels = audio.getNumChannels();
    const auto bytesPerFrame = (std::size_t) (numChannels * bytesPerSample);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* const out = audio.getWritePointer (channel);
        const auto* sample = samples.data() + channel * bytesPerSample;

        for (int frame = 0; frame < numFrames; ++frame, sample += bytesPerFrame)
            out[frame] = toFloat (sample);
    }
}

/** Decodes whole frames, which the samples hold, into the start of the buffer. */
void decode (Bytes samples, const WavReader::Format& format, juce::AudioBuffer<float>& audio, int numFrames)
{
    if (format.isFloat)
        return decode<4, floatSample> (samples, audio, numFrames);

    switch (format.bitsPerSample)
    {
        case 8: return decode<1, integerSample<1>> (samples, audio, numFrames);
        case 16: return decode<2, integerSample<2>> (samples, audio, numFrames);
        case 24: return decode<3, integerSample<3>> (samples, audio, numFrames);
        default: return decode<4, integerSample<4>> (samples, audio, numFrames);
    }
}
} // namespace

WavReader::WavReader (Source sourceToUse, Format formatToUse, std::uint64_t samplesPosition, std::uint64_t frames,
                      juce::StringArray oddities)
    : source (std::move (sourceToUse)),
      format (formatToUse),
      samplesAt (samplesPosition),
      numFrames (frames),
      warnings (std::move (oddities))
{}

std::variant<std::unique_ptr<WavReader>, juce::String> WavReader::open (Source source, std::uint64_t fileBytes)
{
    const File file { source, fileBytes };
    juce::StringArray warnings;
    const auto layout = layoutOf (file, warnings);

    if (layout.refusal.isNotEmpty())
        return layout.refusal;

    if (! layout.format)
        return juce::String ("it is not a WAV file");

    const auto formatOrWhy = readFormat (file, *layout.format);

    if (const auto* why = std::get_if<juce::String> (&formatOrWhy))
        return *why;

    const auto chunk = std::get<FormatChunk> (formatOrWhy);
    const Format format { (double) chunk.rateHz, chunk.numChannels, chunk.bits, chunk.encoding == floats };

    if (! layout.samples)
        return juce::String ("it has no chunk of samples");

    const auto& samples = *layout.samples;
    const auto bytesPerFrame = (std::uint64_t) format.bytesPerFrame();
    const auto numHeld =
        file.bytesFrom (samples.bodyAt(), samples.isUnfilled ? fileBytes : samples.length) / bytesPerFrame;

    if (samples.isUnfilled)
        warnings.add ("the length of its samples is not filled in, as when it is written to a pipe; they are read to "
                      "its end");
    else if (const auto numGiven = samples.length / bytesPerFrame; numHeld < numGiven)
        warnings.add ("it is cut off in its samples; " + juce::String (numHeld) + " frames of the "
                      + juce::String (numGiven) + " that it gives are read");

    return std::unique_ptr<WavReader> (
        new WavReader (std::move (source), format, samples.bodyAt(), numHeld, std::move (warnings)));
}

int WavReader::readNext (juce::AudioBuffer<float>& into)
{
    jassert (into.getNumChannels() == format.numChannels);

    const auto numWanted = (int) std::min<std::uint64_t> ((std::uint64_t) into.getNumSamples(), numFrames - framesRead);
    const auto bytesPerFrame = (std::size_t) format.bytesPerFrame();
    bytes.resize ((std::size_t) numWanted * bytesPerFrame);

    const auto numCopied = source (samplesAt + framesRead * bytesPerFrame, bytes);
    const auto numDecoded = (int) (numCopied / bytesPerFrame);

    decode (bytes, format, into, numDecoded);
    framesRead += (std::uint64_t) numDecoded;
    return numDecoded;
}

std::variant<WavReader::Recording, juce::String> WavReader::read (std::span<const juce::uint8> bytes)
{
    const auto fromBytes = [bytes] (std::uint64_t position, std::span<juce::uint8> into) -> std::size_t
    {
        if (position >= bytes.size())
            return 0;

        const auto held = bytes.subspan ((std::size_t) position);
        const auto numCopied = std::min (held.size(), into.size());
        std::copy_n (held.begin(), numCopied, into.begin());
        return numCopied;
    };

    auto readerOrWhy = open (fromBytes, bytes.size());

    if (const auto* why = std::get_if<juce::String> (&readerOrWhy))
        return *why;

    auto& reader = *std::get<std::unique_ptr<WavReader>> (readerOrWhy);
    const auto& format = reader.getFormat();

    if (reader.getNumFrames() > (std::uint64_t) std::numeric_limits<int>::max())
        return juce::String ("it is too long");

    Recording recording { { format.numChannels, (int) reader.getNumFrames() },
                          format.sampleRate,
                          format.bitsPerSample,
                          format.isFloat,
                          reader.getWarnings() };

    // Odd blocks, so that the fuzz target meets the joins between them too.
    constexpr auto blockFrames = 1001;

    for (int start = 0; start < recording.audio.getNumSamples(); start += blockFrames)
    {
        const auto length = std::min (blockFrames, recording.audio.getNumSamples() - start);
        juce::AudioBuffer<float> block (recording.audio.getArrayOfWritePointers(), format.numChannels, start, length);

        if (reader.readNext (block) != length)
            return juce::String ("its samples could not be read");
    }

    return recording;
}
