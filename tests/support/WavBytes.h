#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/** WAV files made byte by byte, so that they may say what no writer would. */
namespace WavBytes
{
inline std::string littleEndian (std::integral auto number, int numBytes)
{
    std::string bytes;

    for (int i = 0; i < numBytes; ++i)
        bytes += (char) ((std::uint64_t) number >> (8 * i));

    return bytes;
}

/** A chunk, with its pad byte when the body's length is odd. Its header may give another length. */
inline std::string chunk (const std::string& name, const std::string& body, std::optional<std::uint32_t> length = {})
{
    return name + littleEndian (length.value_or ((std::uint32_t) body.size()), 4) + body
           + (body.size() % 2 == 1 ? std::string (1, '\0') : "");
}

/** A format chunk. The extensible form names the encoding in a GUID. */
inline std::string format (int encoding, int numChannels, std::uint32_t rateHz, int bits, bool isExtensible = false)
{
    const auto bytesPerFrame = numChannels * bits / 8;
    auto body = littleEndian (isExtensible ? 0xfffe : (std::uint32_t) encoding, 2) + littleEndian (numChannels, 2)
                + littleEndian (rateHz, 4) + littleEndian (rateHz * (std::uint32_t) bytesPerFrame, 4)
                + littleEndian (bytesPerFrame, 2) + littleEndian (bits, 2);

    if (isExtensible)
    {
        const char guidTail[] { 0x00, 0x00,        0x10, 0x00, (char) 0x80, 0x00,
                                0x00, (char) 0xaa, 0x00, 0x38, (char) 0x9b, 0x71 };
        body += littleEndian (22, 2) + littleEndian (bits, 2) + littleEndian (numChannels == 1 ? 0x4 : 0x3, 4)
                + littleEndian (encoding, 4) + std::string (guidTail, sizeof (guidTail));
    }

    return chunk ("fmt ", body);
}

inline std::string riff (const std::vector<std::string>& chunks)
{
    std::string list = "WAVE";

    for (const auto& each : chunks)
        list += each;

    return "RIFF" + littleEndian (list.size(), 4) + list;
}

/** The 64-bit form, whose table of sizes gives the length of the list and of the samples. */
inline std::string rf64 (const std::vector<std::string>& chunks, std::uint64_t samplesLength)
{
    std::string rest;

    for (const auto& each : chunks)
        rest += each;

    constexpr auto sizesLength = 8 + 8 + 8 + 4;
    const auto listLength = 4 + 8 + sizesLength + rest.size();
    const auto sizes =
        chunk ("ds64", littleEndian (listLength, 8) + littleEndian (samplesLength, 8) + std::string (8 + 4, '\0'));

    return "RF64" + littleEndian (0xffffffff, 4) + "WAVE" + sizes + rest;
}
} // namespace WavBytes
