/*
 * Walks the chunks of a stream forward from its current position to the first format chunk, and
 * judges that chunk's fields alone. An extensible chunk has its GUID reduced to a short code
 * first, so that one set of checks serves both forms. The first check that fails supplies the
 * text. Nothing seeks back, so the reads and skips must keep to the order of the fields in the
 * stream.
 */
#include "host/WavFormat.h"

namespace
{
constexpr juce::uint32 highestRateHz = 1'000'000;
constexpr auto mostChannels = 2;
constexpr auto floatBits = 32;
constexpr auto shortestFormatChunk = 16, shortestExtensibleChunk = 40;

enum Encoding : juce::uint32
{
    integers = 0x0001,
    floats = 0x0003,
    extensible = 0xfffe // Names its encoding in a GUID.
};

constexpr juce::uint8 pcmGuid[16] { 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                    0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
constexpr juce::uint8 floatGuid[16] { 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                      0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
constexpr juce::uint8 ambisonicPcmGuid[16] { 0x01, 0x00, 0x00, 0x00, 0x21, 0x07, 0xd3, 0x11,
                                             0x86, 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00 };

bool isChunk (juce::uint32 id, const char (&name)[5])
{
    // Reads the name's four letters and leaves its closing zero; readInt() is little-endian too,
    // so the two numbers match.
    return id == juce::ByteOrder::littleEndianInt (name);
}

/** The encoding that an extensible format chunk names, in the terms of the short form. */
juce::uint32 encodingOf (const juce::uint8 (&guid)[16])
{
    if (std::ranges::equal (guid, floatGuid))
        return floats;

    if (std::ranges::equal (guid, pcmGuid) || std::ranges::equal (guid, ambisonicPcmGuid))
        return integers;

    // An unknown GUID goes by its first four bytes: 02 00 00 00 gives 2, which the refusal shows
    // as 0x0002.
    return juce::ByteOrder::littleEndianInt (guid);
}

bool takesBits (juce::uint32 encoding, int bits)
{
    // Whatever is not floats is judged as integers, so the encoding must be checked before this.
    return encoding == floats ? bits == floatBits : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
}
} // namespace

std::optional<juce::String> whyWavIsNotTaken (juce::InputStream& wav)
{
    const juce::String notWav ("it is not a WAV file");
    const juce::String taken ("use 8, 16, 24 or 32-bit integers, or 32-bit floats");

    const auto riff = (juce::uint32) wav.readInt();
    wav.skipNextBytes (4);

    if (! (isChunk (riff, "RIFF") || isChunk (riff, "RF64")) || ! isChunk ((juce::uint32) wav.readInt(), "WAVE"))
        return notWav;

    for (;;)
    {
        const auto id = (juce::uint32) wav.readInt();
        const auto length = (juce::uint32) wav.readInt();

        // At the end of the stream readInt() gives 0 and skips move nothing, so without this the
        // loop would never end.
        if (wav.isExhausted())
            return notWav;

        if (! isChunk (id, "fmt "))
        {
            // An odd chunk has a pad byte: a length of 5 skips 6. The sum is 64-bit, as 0xffffffff
            // plus 1 would wrap to 0 in 32.
            wav.skipNextBytes ((juce::int64) length + (length & 1));
            continue;
        }

        if (length < shortestFormatChunk)
            return juce::String ("its format chunk is cut short");

        // readShort() is signed: without the 16-bit cast, 0xfffe would widen to 0xfffffffe and not
        // equal extensible.
        auto encoding = (juce::uint32) (juce::uint16) wav.readShort();
        const auto channels = (int) (juce::uint16) wav.readShort();
        const auto rateHz = (juce::uint32) wav.readInt();
        wav.skipNextBytes (6); // Bytes per second and per frame, which follow from the rest.
        const auto bits = (int) (juce::uint16) wav.readShort();

        if (encoding == extensible)
        {
            // The 16 bytes read so far, the 8 skipped below and the 16 of the GUID make up these
            // 40.
            if (length < shortestExtensibleChunk)
                return juce::String ("its format chunk is cut short");

            juce::uint8 guid[16] {};
            wav.skipNextBytes (8); // Its length, the bits that count and the speakers.
            wav.read (guid, sizeof (guid));
            encoding = encodingOf (guid);
        }

        if (encoding != integers && encoding != floats)
            return "encoded samples (format 0x" + juce::String::toHexString ((int) encoding).paddedLeft ('0', 4)
                   + ") are not supported; " + taken;

        if (! takesBits (encoding, bits))
            return juce::String (bits) + "-bit " + (encoding == floats ? "float " : "") + "samples are not supported; "
                   + taken;

        if (rateHz == 0 || rateHz > highestRateHz)
            return "a sample rate of " + juce::String (rateHz) + " Hz is not supported; use 1 to "
                   + juce::String (highestRateHz) + " Hz";

        if (channels == 0 || channels > mostChannels)
            return juce::String ("it is neither mono nor stereo");

        // No later chunk is looked at, so this does not say that the stream holds samples.
        return std::nullopt;
    }
}
