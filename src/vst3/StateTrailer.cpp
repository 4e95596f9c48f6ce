#include "vst3/StateTrailer.h"

#include <cstdint>
#include <string_view>

namespace
{
using namespace std::string_view_literals;

constexpr auto magic = "JUCEPrivateData"sv;
constexpr auto sizeFieldBytes = sizeof (std::uint64_t);
constexpr auto zeroFieldBytes = sizeof (std::uint64_t);

// ValueTree::writeToStream's bytes for a tree "JUCEPrivateData" with the one property Bypass: the type and the name end
// in a zero, each count is a byte of length and a byte of value, and a bool is a length of 1 and a marker (2 for true,
// 3 for false). Nothing else is ever written there, so nothing else needs reading.
constexpr auto bypassOn = "JUCEPrivateData\0\x01\x01"
                          "Bypass\0\x01\x01\x02\x00"sv;
constexpr auto bypassOff = "JUCEPrivateData\0\x01\x01"
                           "Bypass\0\x01\x01\x03\x00"sv;
static_assert (bypassOn.size() == 29 && bypassOff.size() == 29);

std::uint64_t littleEndian64 (const char* bytes)
{
    std::uint64_t value = 0;

    for (std::size_t i = sizeFieldBytes; i-- > 0;)
        value = (value << 8) | (std::uint8_t) bytes[i];

    return value;
}
} // namespace

StateTrailer StateTrailer::read (const void* data, std::size_t size)
{
    const std::string_view bytes (static_cast<const char*> (data), data == nullptr ? 0 : size);

    if (bytes.size() < magic.size() + sizeFieldBytes || ! bytes.ends_with (magic))
        return { .pluginStateSize = bytes.size(), .bypass = std::nullopt };

    const auto sizeFieldStart = bytes.size() - magic.size() - sizeFieldBytes;
    const auto untrusted = StateTrailer { .pluginStateSize = sizeFieldStart, .bypass = std::nullopt };
    const auto privateSize = littleEndian64 (bytes.data() + sizeFieldStart);

    // Compared with what is there, never subtracted from it first, so that no size wraps.
    if (privateSize > sizeFieldStart || sizeFieldStart - privateSize < zeroFieldBytes)
        return untrusted;

    const auto privateStart = sizeFieldStart - (std::size_t) privateSize;
    const auto zeroFieldStart = privateStart - zeroFieldBytes;
    const auto privateData = bytes.substr (privateStart, (std::size_t) privateSize);

    if (bytes.substr (zeroFieldStart, zeroFieldBytes) != std::string_view ("\0\0\0\0\0\0\0\0", zeroFieldBytes))
        return untrusted;

    if (privateData.empty())
        return { .pluginStateSize = zeroFieldStart, .bypass = std::nullopt };

    if (privateData == bypassOn || privateData == bypassOff)
        return { .pluginStateSize = zeroFieldStart, .bypass = privateData == bypassOn };

    return untrusted;
}
