/*
 * Checks how StateTrailer::read splits a saved state into the plug-in's own bytes and a bypass
 * flag. The helpers build whole trailers, and one table sets these beside damaged ones put
 * together by hand.
 */
#include "vst3/StateTrailer.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
using namespace std::string_literals;

const auto magic = "JUCEPrivateData"s;
const auto zeros = std::string (8, '\0');
// The literal is split before Bypass because \x01B would be read as one hex escape. The s suffix
// keeps the zero bytes: 18 + 11 = 29 in all, the 29 of the cases below.
const auto bypassOn = "JUCEPrivateData\0\x01\x01"s + "Bypass\0\x01\x01\x02\0"s;
const auto bypassOff = "JUCEPrivateData\0\x01\x01"s + "Bypass\0\x01\x01\x03\0"s;

// Least significant byte first: 29 becomes 0x1d and seven zero bytes.
std::string size64 (std::uint64_t size)
{
    std::string bytes;

    for (int i = 0; i < 8; ++i)
        bytes += (char) (size >> (8 * i));

    return bytes;
}

std::string trailer (const std::string& tree)
{
    return zeros + tree + size64 (tree.size()) + magic;
}
} // namespace

TEST (StateTrailer, EndsThePluginsPartWhereTheTrailerBeginsAndReadsOnlyTheBypassThatIsWritten)
{
    const auto part = "VC2!state"s;

    // When a size and magic are there but what precedes them does not fit, everything before the
    // size counts as the plug-in's: 9 + 8 + 29 = 46 bytes. The size that is one too large claims
    // 39, which with the 8 zeros needs 47. Adding 8 to the largest size would wrap to 7.
    const struct
    {
        const char* what;
        std::string bytes;
        std::size_t pluginStateSize;
        std::optional<bool> bypass;
    } cases[] {
        { "bypass on", part + trailer (bypassOn), part.size(), true },
        { "bypass off", part + trailer (bypassOff), part.size(), false },
        { "no private data", part + trailer (""), part.size(), std::nullopt },
        { "nothing in front", trailer (bypassOn), 0, true },
        { "no trailer", part, part.size(), std::nullopt },
        { "nothing", "", 0, std::nullopt },
        { "less than a trailer's end", magic, magic.size(), std::nullopt },
        { "a magic and a size alone", size64 (0) + magic, 0, std::nullopt },
        { "room for the tree but not the zeros", zeros.substr (1) + bypassOn + size64 (29) + magic, 7 + 29,
          std::nullopt },
        { "a size one more than there is", part + zeros + bypassOn + size64 (30 + part.size()) + magic,
          part.size() + 8 + 29, std::nullopt },
        { "the largest size", part + zeros + bypassOn + size64 (~0ull) + magic, part.size() + 8 + 29, std::nullopt },
        { "zeros that are not", part + "\x01"s + zeros.substr (1) + bypassOn + size64 (29) + magic,
          part.size() + 8 + 29, std::nullopt },
        { "another tree", part + trailer ("JUCEPrivateData\0\0\0"s), part.size() + 8 + 18, std::nullopt },
    };

    for (const auto& [what, bytes, pluginStateSize, bypass] : cases)
    {
        const auto read = StateTrailer::read (bytes.data(), bytes.size());
        EXPECT_EQ (read.pluginStateSize, pluginStateSize) << what;
        EXPECT_EQ (read.bypass, bypass) << what;
    }
}
