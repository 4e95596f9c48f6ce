#include "processor/StandaloneSettingsFile.h"

#include "processor/Utf8OrLatin1.h"
#include "processor/XmlReader.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace
{
constexpr auto fileTag = "PROPERTIES";
constexpr auto valueTag = "VALUE";
constexpr auto nameAttribute = "name";
constexpr auto valueAttribute = "val";

// The file that the application writes holds an element of some ten attributes and a child for each MIDI input.
// These bounds lie far above that, and below what would keep its start waiting or fill its memory.
constexpr XmlReader::Limits fileLimits { 16, 256, 1024 };

// The values that the application reads as an element, as a whole number and as a state in base64.
constexpr const char* elementKeys[] { "audioSetup" };
constexpr const char* wholeNumberKeys[] { "windowX", "windowY", "shouldMuteInput" };
constexpr const char* base64Keys[] { "filterState" };

// The largest state that the plug-in reads: a 1 MB text behind a header of eight bytes, and its closing zero.
constexpr std::size_t mostStateBytes = (1 << 20) + 9;
constexpr std::size_t mostSizeDigits = 8;

// juce::MemoryBlock::toBase64Encoding()'s alphabet, in which each character stands for six bits.
constexpr std::string_view base64Alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

// A file that starts with one of these would be read by juce::PropertiesFile in its binary forms, which the
// application never writes.
constexpr std::string_view binaryMagicNumbers[] { "PROP", "CPRP" };

constexpr std::string_view byteOrderMark = "\xef\xbb\xbf";

//==============================================================================
template <std::size_t count>
bool isOneOf (const juce::String& key, const char* const (&keys)[count])
{
    return std::any_of (std::begin (keys), std::end (keys), [&key] (const char* k) { return key == k; });
}

/** The element that a value holds, if it reads as one, as juce::PropertiesFile takes a value for an element. */
std::unique_ptr<juce::XmlElement> readElement (const juce::String& text)
{
    if (! text.trimStart().startsWithChar ('<'))
        return nullptr;

    const auto characters = Utf8OrLatin1::decode (text.toStdString());
    return XmlReader::readTree (characters, fileLimits);
}

juce::String singleLine (const juce::XmlElement& element)
{
    return element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

/** As juce::String::getIntValue() reads it, but within an int, where JUCE's reading would overflow. */
int readWholeNumber (const juce::String& text)
{
    auto rest = text.trimStart();
    const auto negative = rest.startsWithChar ('-');
    juce::int64 magnitude = 0;

    for (auto c = rest.getCharPointer() + (negative ? 1 : 0); *c >= '0' && *c <= '9'; ++c)
        magnitude = std::min<juce::int64> (magnitude * 10 + (*c - '0'), INT_MAX);

    return (int) (negative ? -magnitude : magnitude);
}

/** The bytes of a base64 text as the application writes it: the number of bytes, a dot, and exactly as many
    characters as those bytes need. Anything else, a number that the characters do not bear out above all, is no
    state.
*/
std::optional<juce::MemoryBlock> readBase64 (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    const auto dot = utf8.find ('.');

    if (dot == 0 || dot == std::string::npos || dot > mostSizeDigits)
        return std::nullopt;

    std::size_t size = 0;

    for (const auto digit : std::string_view (utf8).substr (0, dot))
    {
        if (digit < '0' || digit > '9')
            return std::nullopt;

        size = size * 10 + (std::size_t) (digit - '0');
    }

    const auto characters = std::string_view (utf8).substr (dot + 1);

    if (size == 0 || size > mostStateBytes || characters.size() != (size * 8 + 5) / 6)
        return std::nullopt;

    juce::MemoryBlock bytes (size, true);
    auto* out = static_cast<std::uint8_t*> (bytes.getData());
    std::uint32_t bits = 0;
    auto bitCount = 0;
    std::size_t written = 0;

    // The first character holds the lowest bits of the first byte.
    for (const auto character : characters)
    {
        const auto value = base64Alphabet.find (character);

        if (value == std::string_view::npos)
            return std::nullopt;

        bits |= (std::uint32_t) value << bitCount;
        bitCount += 6;

        for (; bitCount >= 8 && written < size; bitCount -= 8, bits >>= 8)
            out[written++] = (std::uint8_t) bits;
    }

    return bytes;
}

/** A value as the application may hand it to JUCE's readers, or none. Any other that reads as an element is the
    element as JUCE's writer writes it, so that a value is read back from the file as it was written there.
*/
std::optional<juce::String> checkedValue (const juce::String& key, const juce::String& value)
{
    if (isOneOf (key, wholeNumberKeys))
        return juce::String (readWholeNumber (value));

    if (isOneOf (key, base64Keys))
    {
        if (const auto bytes = readBase64 (value))
            return bytes->toBase64Encoding();

        return std::nullopt;
    }

    if (const auto element = readElement (value))
        return singleLine (*element);

    // Empty, as the application writes the audio set-up before a device was chosen.
    if (isOneOf (key, elementKeys) && value.isNotEmpty())
        return std::nullopt;

    return value;
}

} // namespace

juce::StringPairArray StandaloneSettingsFile::read (std::string_view bytes)
{
    juce::StringPairArray values (false);

    if (bytes.size() > longestFile
        || std::any_of (std::begin (binaryMagicNumbers), std::end (binaryMagicNumbers),
                        [bytes] (std::string_view magic) { return bytes.starts_with (magic); }))
        return values;

    if (bytes.starts_with (byteOrderMark))
        bytes.remove_prefix (byteOrderMark.size());

    const auto characters = Utf8OrLatin1::decode (bytes);
    const auto file = XmlReader::readTree (characters, fileLimits);

    if (file == nullptr || ! file->getTagName().equalsIgnoreCase (fileTag))
        return values;

    for (const auto* child : file->getChildIterator())
    {
        const auto name = child->getStringAttribute (nameAttribute);

        if (! child->getTagName().equalsIgnoreCase (valueTag) || name.isEmpty())
            continue;

        const auto* element = child->getFirstChildElement();

        if (const auto value = checkedValue (name, element != nullptr ? singleLine (*element)
                                                                      : child->getStringAttribute (valueAttribute)))
            values.set (name, *value);
    }

    return values;
}

std::string StandaloneSettingsFile::write (const juce::StringPairArray& values)
{
    juce::XmlElement file (fileTag);

    for (int index = 0; index < values.size(); ++index)
    {
        const auto& value = values.getAllValues()[index];
        auto* child = file.createNewChildElement (valueTag);
        child->setAttribute (nameAttribute, values.getAllKeys()[index]);

        // As JUCE does, a value that reads as an element is kept as one.
        if (auto element = readElement (value))
            child->addChildElement (element.release());
        else
            child->setAttribute (valueAttribute, value);
    }

    return file.toString().toStdString();
}
