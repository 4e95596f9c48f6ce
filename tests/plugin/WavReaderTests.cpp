/*
 * Builds WAV files in memory and checks what the host's reader makes of them. The first test
 * decodes the same bytes with JUCE's reader and compares the samples bit for bit, over sample
 * formats, channel counts and container layouts. The second goes through a table of damaged or
 * unusual files and checks the number of frames or the reason for a refusal, and the warnings. The
 * random samples come from a fixed seed, so a failure can be repeated.
 */
#include "host/WavReader.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
using namespace WavBytes;

/** The bytes alone, with nothing after them that a read one byte too far could meet unseen. */
std::vector<juce::uint8> spanOf (const std::string& bytes)
{
    // A std::string keeps a zero byte after its last one, which would hide such a read; the vector
    // has no such byte.
    return { bytes.begin(), bytes.end() };
}

/** What JUCE's own reader makes of the bytes: the reference that the host's reader is held to. */
std::optional<WavReader::Recording> readWithJuce (const std::string& bytes)
{
    // The stream does not copy the bytes (false), so they must outlive the reader, as they do
    // here. The reader owns the stream, and the last argument has it deleted if no reader can be
    // made.
    const std::unique_ptr<juce::AudioFormatReader> reader (
        juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (bytes.data(), bytes.size(), false), true));

    if (reader == nullptr)
        return std::nullopt;

    // The empty braces at the end are the warnings: JUCE's reader gives none to compare.
    WavReader::Recording recording { { (int) reader->numChannels, (int) reader->lengthInSamples },
                                     reader->sampleRate,
                                     (int) reader->bitsPerSample,
                                     reader->usesFloatingPointData,
                                     {} };
    reader->read (&recording.audio, 0, recording.audio.getNumSamples(), 0, true, true);
    return recording;
}

/** Samples of random bytes, after one of each pattern that meets an edge of a format: in integers the lowest, the
    highest, zero and -1; in floats infinities, NaNs quiet and signalling, the least normal and a subnormal. */
std::string samplesFor (int bits, int numChannels, int numFrames, juce::Random& random)
{
    // Each word is cut to its top bytes, so one list serves all widths. 0x7fffffff becomes 0x7fff
    // in 16 bits, the highest; 0x80000000 becomes 0x80 in 8 bits, which is the middle there, as
    // 8-bit WAV samples are unsigned and run from 0x00 to 0xff.
    const juce::uint32 edges[] { 0x00000000, 0xffffffff, 0x80000000, 0x7fffffff, 0x7f800000,
                                 0xff800000, 0x7fc00000, 0x7f800001, 0x00800000, 0x00000001 };
    const auto bytesPerSample = bits / 8;
    std::string samples;

    for (int index = 0; index < numFrames * numChannels; ++index)
    {
        // The index runs over interleaved samples, so in stereo the ten edges are shared out
        // between the channels.
        const auto word = index < (int) std::size (edges) ? edges[index] : (juce::uint32) random.nextInt();
        samples += littleEndian (word >> (32 - bits), bytesPerSample); // The word's top bytes.
    }

    return samples;
}

// Compares memory and not floats, since a NaN is unequal to itself and -0 equals 0. Only the
// length of the first buffer is used, so the second must be at least as long; the test asserts
// both lengths before it calls this.
bool haveTheSameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel)
{
    return std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel),
                        sizeof (float) * (size_t) a.getNumSamples())
           == 0;
}
} // namespace

TEST (WavReader, GivesTheSameBitsAsJucesReaderInEveryFormatItTakes)
{
    constexpr auto integers = 1, floats = 3;
    const struct
    {
        int encoding, bits;
    } encodings[] { { integers, 8 }, { integers, 16 }, { integers, 24 }, { integers, 32 }, { floats, 32 } };

    enum Form
    {
        plain,
        extensible,
        sixtyFourBit
    };

    // An odd number of frames leaves 8-bit mono samples with a pad byte; a few thousand are read in several blocks.
    constexpr auto numFrames = 2501;
    juce::Random random (15);

    for (const auto [encoding, bits] : encodings)
    {
        for (const auto numChannels : { 1, 2 })
        {
            for (const auto form : { plain, extensible, sixtyFourBit })
            {
                const auto samples = samplesFor (bits, numChannels, numFrames, random);
                // The 17 bytes take in the literal's closing zero, which is the last of the five
                // bytes of text announced. RIFF pads a chunk of odd length to an even one, so
                // whatever follows this chunk must be looked for one byte further on.
                const auto list = chunk ("LIST", std::string ("INFOISFT\x05\0\0\0zibi", 17));
                // In the 64-bit form the data chunk's own length is only the filler 0xffffffff,
                // and the true size is passed separately. The two forms also differ in sample
                // rate, so a reader that assumed one rate would fail.
                const auto wav = form == sixtyFourBit
                                     ? rf64 ({ format (encoding, numChannels, 96000, bits),
                                               chunk ("data", samples, 0xffffffff), list },
                                             samples.size())
                                     : riff ({ format (encoding, numChannels, 44100, bits, form == extensible), list,
                                               chunk ("data", samples), list });

                const auto where = ::testing::Message() << bits << "-bit encoding " << encoding << ", " << numChannels
                                                        << " channels, form " << form;

                const auto expected = readWithJuce (wav);
                ASSERT_TRUE (expected) << where;
                // The reference has been asserted first, so a file that JUCE itself refuses shows
                // up as a mistake in the test's bytes and not in this reader.
                const auto result = WavReader::read (spanOf (wav));
                ASSERT_TRUE (std::holds_alternative<WavReader::Recording> (result)) << where;
                const auto& recording = std::get<WavReader::Recording> (result);

                EXPECT_EQ (recording.sampleRate, expected->sampleRate) << where;
                EXPECT_EQ (recording.bitsPerSample, expected->bitsPerSample) << where;
                EXPECT_EQ (recording.isFloat, expected->isFloat) << where;
                ASSERT_EQ (recording.audio.getNumChannels(), numChannels) << where;
                ASSERT_EQ (recording.audio.getNumSamples(), numFrames) << where;
                ASSERT_EQ (expected->audio.getNumSamples(), numFrames) << where;

                for (int channel = 0; channel < numChannels; ++channel)
                    EXPECT_TRUE (haveTheSameBits (recording.audio, expected->audio, channel)) << where;
            }
        }
    }
}

TEST (WavReader, TakesNoLengthOnTrustAndReadsWhatOtherToolsWrite)
{
    // This is the whole chunk: 8 bytes of header and 16 of format. The cases below cut it by these
    // numbers: substr (8, 14) drops the header and the last two bytes, and 12 + 8 + 10 ends the
    // file ten bytes into the format.
    const auto mono16 = format (1, 1, 48000, 16);
    const std::string tenFrames (20, '\x11');
    const auto whole = riff ({ mono16, chunk ("data", tenFrames) });
    const auto cut = [] (const std::string& bytes, std::size_t numBytes) { return bytes.substr (0, numBytes); };
    // Replaces bytes 4 to 7, the length of the outermost list, and leaves the rest as it was. A
    // length of 4 covers only the word WAVE, so the chunks lie outside it.
    const auto withListLength = [] (const std::string& bytes, std::uint32_t length)
    { return bytes.substr (0, 4) + littleEndian (length, 4) + bytes.substr (8); };
    constexpr std::uint32_t unfilled = 0xffffffff;

    const std::string notWav = "it is not a WAV file", cutShort = "its format chunk is cut short",
                      noSamples = "it has no chunk of samples";
    const std::string cutOff = "it is cut off in its samples", toItsEnd = "they are read to its end";

    // The frame counts come from whole frames. A byte short leaves 19 bytes, which is 9 frames of
    // 2 bytes. In stereo at 24 bits a frame takes 6 bytes, so 63 bytes give 10 and leave 3 over. A
    // size of 22 promises 11 frames where the file holds 10.
    const struct
    {
        const char* what;
        std::string bytes;
        // A number means that the file is taken, with that many frames; a text is the exact reason
        // for refusing it. The warning is a part of the text to look for, and an empty one means
        // that there must be none.
        std::variant<int, std::string> framesOrWhy;
        std::string warning = "";
    } cases[] {
        { "whole", whole, 10 },
        { "nothing", "", notWav },
        { "the start of a header", cut (whole, 10), notWav },
        { "a list of no chunks", riff ({}), notWav },
        { "big-endian", "RIFX" + whole.substr (4), notWav },
        { "a list that ends before its chunks", withListLength (whole, 4), notWav },
        { "a list of length 0, which runs to the end", withListLength (whole, 0), 10, "a length of 0" },
        { "a chunk longer than the file", riff ({ chunk ("junk", "", 1000), mono16, chunk ("data", tenFrames) }),
          notWav },
        { "an empty chunk before the format", riff ({ chunk ("junk", ""), mono16, chunk ("data", tenFrames) }), 10 },
        { "the samples before the format", riff ({ chunk ("data", tenFrames), mono16 }), 10 },
        { "two formats", riff ({ mono16, mono16, chunk ("data", tenFrames) }), "it has two format chunks" },
        { "two chunks of samples", riff ({ mono16, chunk ("data", tenFrames), chunk ("data", tenFrames) }),
          "it has two chunks of samples" },
        { "a short format", riff ({ chunk ("fmt ", mono16.substr (8, 14)), chunk ("data", tenFrames) }), cutShort },
        { "a format cut with the file", cut (whole, 12 + 8 + 10), cutShort },
        { "a format a byte short at the end of the file", cut (whole, 12 + 8 + 15), cutShort },
        { "a short extensible format",
          riff ({ chunk ("fmt ", format (1, 1, 48000, 16, true).substr (8, 30)), chunk ("data", tenFrames) }),
          cutShort },
        { "no samples", riff ({ mono16 }), noSamples },
        { "a header of samples a byte short at the end of the file", cut (whole, 12 + 24 + 7), noSamples },
        { "no samples yet", cut (whole, whole.size() - 20), 0, cutOff + "; 0 frames of the 10" },
        { "a byte short", cut (whole, whole.size() - 1), 9, cutOff + "; 9 frames of the 10" },
        { "a frame and a half", riff ({ mono16, chunk ("data", "\x11\x11\x11") }), 1 },
        { "no frames", riff ({ mono16, chunk ("data", "") }), 0 },
        { "a chunk cut after the samples", riff ({ mono16, chunk ("data", tenFrames), chunk ("LIST", "", 1000) }), 10 },
        { "written to a pipe, mono", withListLength (riff ({ mono16, chunk ("data", tenFrames, unfilled) }), unfilled),
          10, toItsEnd },
        { "written to a pipe, stereo in 24 bits, ending in part of a frame",
          withListLength (riff ({ format (1, 2, 48000, 24), chunk ("data", std::string (63, '\x11'), unfilled) }),
                          unfilled),
          10, toItsEnd },
        { "64-bit", rf64 ({ mono16, chunk ("data", tenFrames, unfilled) }, 20), 10 },
        { "64-bit, written to a pipe",
          "RF64" + littleEndian (unfilled, 4) + "WAVE" + chunk ("ds64", std::string (28, '\0')) + mono16
              + chunk ("data", tenFrames, unfilled),
          10, toItsEnd },
        { "64-bit, samples of negative length", rf64 ({ mono16, chunk ("data", tenFrames) }, (std::uint64_t) -200), 10,
          cutOff },
        { "64-bit, a frame short", rf64 ({ mono16, chunk ("data", tenFrames) }, 22), 10,
          cutOff + "; 10 frames of the 11" },
        { "64-bit without its sizes", "RF64" + whole.substr (4), notWav },
        { "64-bit with a short table of sizes",
          "RF64" + littleEndian (unfilled, 4) + "WAVE" + chunk ("ds64", std::string (20, '\0')) + mono16
              + chunk ("data", tenFrames),
          notWav },
    };

    for (const auto& [what, bytes, framesOrWhy, warning] : cases)
    {
        const auto result = WavReader::read (spanOf (bytes));

        if (const auto* why = std::get_if<std::string> (&framesOrWhy))
        {
            const auto* said = std::get_if<juce::String> (&result);
            // If the reader took the file after all, "taken" is compared in place of a reason, and
            // the failure says so.
            EXPECT_EQ (said != nullptr ? said->toStdString() : "taken", *why) << what;
            continue;
        }

        const auto* recording = std::get_if<WavReader::Recording> (&result);
        // The refusal is fetched only when the assertion fails, which is when the result holds
        // one.
        ASSERT_NE (recording, nullptr) << what << ": " << std::get<juce::String> (result);
        EXPECT_EQ (recording->audio.getNumSamples(), std::get<int> (framesOrWhy)) << what;

        const auto warnings = recording->warnings.joinIntoString ("\n").toStdString();
        // An unexpected warning fails a case just as a missing one does.
        EXPECT_TRUE (warning.empty() ? warnings.empty() : warnings.find (warning) != std::string::npos)
            << what << ": " << warnings;
    }
}
