#include "processor/Utf8OrLatin1.h"

#include <algorithm>
#include <optional>

namespace
{
/** The well-formed UTF-8 sequences by their first byte: how long each is, and the range of its second byte, which
    is narrower after some first bytes, so that no form is overlong, a surrogate or past the last character.
*/
struct Lead
{
    unsigned char first, last;
    std::size_t length;
    unsigned char lowestSecond, highestSecond;
};

constexpr Lead leads[] { { 0xc2, 0xdf, 2, 0x80, 0xbf }, { 0xe0, 0xe0, 3, 0xa0, 0xbf }, { 0xe1, 0xec, 3, 0x80, 0xbf },
                         { 0xed, 0xed, 3, 0x80, 0x9f }, { 0xee, 0xef, 3, 0x80, 0xbf }, { 0xf0, 0xf0, 4, 0x90, 0xbf },
                         { 0xf1, 0xf3, 4, 0x80, 0xbf }, { 0xf4, 0xf4, 4, 0x80, 0x8f } };

/** The character that a well-formed UTF-8 sequence at the start of the bytes encodes, and its length. */
std::optional<std::pair<char32_t, std::size_t>> decodeSequence (std::string_view bytes)
{
    const auto byte = [&bytes] (std::size_t index) { return (unsigned char) bytes[index]; };

    if (byte (0) < 0x80)
        return std::pair { (char32_t) byte (0), std::size_t { 1 } };

    const auto* lead = std::ranges::find_if (leads, [first = byte (0)] (const Lead& l)
                                             { return first >= l.first && first <= l.last; });

    if (lead == std::end (leads) || bytes.size() < lead->length || byte (1) < lead->lowestSecond
        || byte (1) > lead->highestSecond)
        return std::nullopt;

    char32_t character = byte (0) & (0x7fu >> lead->length);

    for (std::size_t index = 1; index < lead->length; ++index)
    {
        if ((byte (index) & 0xc0) != 0x80)
            return std::nullopt;

        character = (character << 6) | (byte (index) & 0x3fu);
    }

    return std::pair { character, lead->length };
}
} // namespace

std::u32string Utf8OrLatin1::decode (std::string_view bytes)
{
    std::u32string characters;
    characters.reserve (bytes.size());

    while (! bytes.empty())
    {
        const auto sequence = decodeSequence (bytes);
        const auto [character, length] = sequence.value_or (std::pair { (char32_t) (unsigned char) bytes[0], 1 });
        characters += character;
        bytes.remove_prefix (length);
    }

    return characters;
}

juce::String Utf8OrLatin1::toString (std::string_view bytes)
{
    return toString (decode (bytes.substr (0, bytes.find ('\0'))));
}

juce::String Utf8OrLatin1::toString (std::u32string_view characters)
{
    const std::u32string terminated (characters.substr (0, characters.find (U'\0')));
    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (terminated.c_str())));
}

std::string Utf8OrLatin1::toUtf8 (std::string_view bytes)
{
    return toString (bytes).toStdString();
}
