#include "host/WavReader.h"
#include "host/WavWriter.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

namespace
{
/** What the writer makes of the samples of one channel, in a format of so many bits. */
std::string written (const std::vector<float>& samples, int bits, bool isFloat = false)
{
    juce::AudioBuffer<float> audio (1, (int) samples.size());
    std::copy (samples.begin(), samples.end(), audio.getWritePointer (0));

    juce::MemoryOutputStream stream;
    WavWriter writer (stream, { 48000.0, 1, bits, isFloat }, samples.size());
    writer.write (audio);
    writer.finish();
    return { (const char*) stream.getData(), stream.getDataSize() };
}
} // namespace

TEST (WavWriter, RoundsToTheNearestIntegerAndClipsOnlyWhatLiesOutsideTheFormat)
{
    constexpr auto lsb = 1.0f / 32768.0f;
    const std::vector<float> samples { 1.0f - lsb,
                                       -1.0f,
                                       1.0f,
                                       1.5f,
                                       -1.5f,
                                       0.75f * lsb,
                                       -0.75f * lsb,
                                       0.25f * lsb,
                                       std::numeric_limits<float>::quiet_NaN(),
                                       -std::numeric_limits<float>::infinity() };
    const std::vector<int> expected { 32767, -32768, 32767, 32767, -32768, 1, -1, 0, 0, -32768 };

    std::string samplesBytes;

    for (const auto sample : expected)
        samplesBytes += WavBytes::littleEndian (sample, 2);

    EXPECT_EQ (written (samples, 16),
               WavBytes::riff ({ WavBytes::format (1, 1, 48000, 16), WavBytes::chunk ("data", samplesBytes) }));

    // 8-bit samples are unsigned, and an odd number of them takes a pad byte.
    EXPECT_EQ (written ({ -1.0f, 0.0f, 127.0f / 128.0f }, 8),
               WavBytes::riff (
                   { WavBytes::format (1, 1, 48000, 8), WavBytes::chunk ("data", std::string ("\x00\x80\xff", 3)) }));
}

TEST (WavWriter, WritesTheSixtyFourBitFormWhereThe32BitLengthsDoNotReach)
{
    // Stereo in 16 bits: the list holds "WAVE", the format's 24 bytes and the samples' 8-byte header before them.
    constexpr std::uint64_t longestRiffList = 0xffffffff, bytesPerFrame = 4;
    constexpr auto mostRiffFrames = (longestRiffList - 4 - 24 - 8) / bytesPerFrame;

    for (const auto numFrames : { mostRiffFrames, mostRiffFrames + 1 })
    {
        juce::MemoryOutputStream stream;
        const WavWriter writer (stream, { 48000.0, 2, 16, false }, numFrames);
        const std::string header ((const char*) stream.getData(), stream.getDataSize());
        EXPECT_EQ (header.substr (0, 4), numFrames == mostRiffFrames ? "RIFF" : "RF64");

        // The reader finds every frame in a file of that length, silence after the header, and nothing odd.
        const auto fromFile = [&] (std::uint64_t position, std::span<juce::uint8> into)
        {
            for (std::size_t i = 0; i < into.size(); ++i)
                into[i] = position + i < header.size() ? (juce::uint8) header[position + i] : juce::uint8 {};

            return into.size();
        };

        const auto reader = WavReader::open (fromFile, header.size() + numFrames * bytesPerFrame);
        ASSERT_TRUE (std::holds_alternative<std::unique_ptr<WavReader>> (reader)) << std::get<juce::String> (reader);

        const auto& opened = *std::get<std::unique_ptr<WavReader>> (reader);
        EXPECT_EQ (opened.getNumFrames(), numFrames);
        EXPECT_TRUE (opened.getWarnings().isEmpty()) << opened.getWarnings().joinIntoString ("; ");
    }
}
