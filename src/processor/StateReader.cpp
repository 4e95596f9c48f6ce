#include "processor/StateReader.h"

#include "processor/Utf8OrLatin1.h"
#include "processor/XmlReader.h"

#include <algorithm>
#include <string_view>

namespace
{
constexpr std::uint32_t magicNumber = 0x21324356;
constexpr std::size_t lengthOffset = 4;
constexpr std::size_t textOffset = 8;

// A state is one element of some 800 bytes. These bounds lie far above anything written, and below what would keep a
// host waiting or fill its memory.
constexpr std::size_t longestText = 1 << 20;
constexpr int deepestNesting = 256;
constexpr std::size_t mostAttributes = 1024;

constexpr XmlReader::Limits limits { deepestNesting, mostAttributes, 1 };
} // namespace

std::optional<StateAttributes> readStateAttributes (const void* data, std::size_t size, const juce::StringArray& names)
{
    const auto* bytes = static_cast<const char*> (data);

    if (size <= textOffset || juce::ByteOrder::littleEndianInt (bytes) != magicNumber)
        return std::nullopt;

    const auto length = (std::int32_t) juce::ByteOrder::littleEndianInt (bytes + lengthOffset);

    if (length <= 0)
        return std::nullopt;

    // As getXmlFromBinary() takes the text: as long as the length says, or as the bytes reach, up to a zero byte.
    std::string_view text (bytes + textOffset, std::min ((std::size_t) length, size - textOffset));
    text = text.substr (0, text.find ('\0'));

    if (text.size() > longestText)
        return std::nullopt;

    const auto characters = Utf8OrLatin1::decode (text);
    return XmlReader::readRootAttributes (characters, limits, names);
}
