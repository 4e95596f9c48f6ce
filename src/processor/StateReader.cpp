#include "processor/StateReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <utility>

namespace
{
constexpr std::uint32_t magicNumber = 0x21324356;
constexpr std::size_t lengthOffset = 4;
constexpr std::size_t textOffset = 8;

// JUCE's parser recurses once for each level that elements nest, at some 300 bytes of stack a level in a release
// build; this bound keeps that under 100 kB. A state itself is one element.
constexpr std::ptrdiff_t mostElements = 256;

// JUCE's parser reads on from each '&' to the next ';', so that its time grows with the square of their number: 200,000
// of them took half a minute. A state escapes a few characters of its preset path.
constexpr std::ptrdiff_t mostReferences = 4096;

// JUCE's UTF-8 reader steps up to three bytes past the first byte of a sequence, whatever those bytes are.
constexpr std::size_t longestSequence = 4;

// From a '<' that ends a broken character to the last byte of the character after it: the rest of the first one's
// step, and all of the second.
constexpr std::size_t farthestNextCharacter = 2 * longestSequence - 1;

/** Whether JUCE's reader may take a byte for the ASCII character c, below '@'. Past a broken character it can land
    anywhere; a byte of a sequence that it reads on its own, or that ends one written too long or cut short, gives the
    character its low bits.
*/
bool mayReadAs (char byte, char c)
{
    return (byte & 0x7f) == c;
}

bool mayReadAsDigit (char byte)
{
    return std::isdigit (byte & 0x7f) != 0;
}

/** Whether JUCE's strings would measure a character of the text in fewer bytes than it takes, or take it for the end:
    a character written in more bytes than it needs, or a byte that reads as zero. A string made of it writes past its
    memory.
*/
bool isMismeasured (std::string_view text)
{
    for (juce::CharPointer_UTF8 character (text.data()); character.getAddress() < text.data() + text.size();)
    {
        const auto* start = character.getAddress();
        const auto c = character.getAndAdvance();

        if ((std::size_t) (character.getAddress() - start) != juce::CharPointer_UTF8::getBytesRequiredFor (c)
            || (c == 0 && *start != 0))
            return true;
    }

    return false;
}

/** Whether the elements could nest deeper than JUCE's parser can recurse. Each element it opens, in the text or in an
    entity name that it reads as markup (a part of the text), begins at a character read as '<'.
*/
bool mayNestTooDeep (std::string_view text)
{
    return std::ranges::count_if (text, [] (char byte) { return mayReadAs (byte, '<'); }) > mostElements;
}

/** Whether there are so many references that JUCE's parser would keep the host waiting. */
bool hasTooManyReferences (std::string_view text)
{
    return std::ranges::count_if (text, [] (char byte) { return mayReadAs (byte, '&'); }) > mostReferences;
}

/** Whether a document type declares an entity, which JUCE's parser expands, and the entities inside it, without a
    limit. It finds the declaration with a comparison blind to case; this one is JUCE's own, made at every byte.
*/
bool declaresEntity (std::string_view text)
{
    for (std::size_t at = 0; at < text.size(); ++at)
        if (juce::CharPointer_UTF8 (text.data() + at).compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("<!ENTITY"), 8)
            == 0)
            return true;

    return false;
}

/** Whether a processing instruction may stand inside an element, where text after it sends JUCE's parser back to
    before the instruction for ever. The declaration comes before any element.
*/
bool hasInstructionAfterTheFirstTag (std::string_view text)
{
    auto isFirst = true;

    for (std::size_t at = 0; at < text.size(); ++at)
    {
        if (! mayReadAs (text[at], '<') || std::exchange (isFirst, false))
            continue;

        const auto isPlain = text[at] == '<' && at + 1 < text.size() && (text[at + 1] & 0x80) == 0;
        const auto end = std::min (text.size(), at + 1 + (isPlain ? 1 : farthestNextCharacter));

        if (std::any_of (text.begin() + (std::ptrdiff_t) at + 1, text.begin() + (std::ptrdiff_t) end,
                         [] (char byte) { return mayReadAs (byte, '?'); }))
            return true;
    }

    return false;
}

/** Whether the text ends inside a hexadecimal character reference, where JUCE's parser steps over the end of the text
    (and asserts, in a build with assertions). The text ends at its first zero byte.
*/
bool endsInHexReference (std::string_view text)
{
    text = text.substr (0, text.find ('\0'));
    auto at = text.size();

    while (at > 0 && (std::isxdigit ((unsigned char) text[at - 1]) || mayReadAsDigit (text[at - 1])))
        --at;

    return at >= 3 && (text[at - 1] == 'x' || text[at - 1] == 'X') && mayReadAs (text[at - 2], '#')
           && mayReadAs (text[at - 3], '&');
}

bool isNameCharacter (juce::juce_wchar c)
{
    // JUCE's parser leaves 128 to 159 out of its table of name characters, and above them asks the locale.
    return (c < 128 || c >= 160)
           && (juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.');
}

/** Whether an '=' and a quote follow, across white space: what makes JUCE's parser take a name for an attribute's. */
bool isFollowedByValue (juce::CharPointer_UTF8 afterName)
{
    afterName.incrementToEndOfWhitespace();

    if (*afterName != '=')
        return false;

    (++afterName).incrementToEndOfWhitespace();
    return *afterName == '"' || *afterName == '\'';
}

/** Whether a '<' comes before the byte, across white space: what makes JUCE's parser take a name for a tag's. */
bool followsOpening (std::string_view text, std::size_t at)
{
    while (at > 0 && juce::CharacterFunctions::isWhitespace (text[at - 1]))
        --at;

    return at > 0 && mayReadAs (text[at - 1], '<');
}

/** Whether a name that JUCE's parser would take for a tag's or an attribute's is one that XML does not allow, such as
    "1x": JUCE asserts on it, in a build with assertions. A name begins after a byte that is no part of one.
*/
bool hasNameJuceAssertsOn (std::string_view text)
{
    for (std::size_t at = 0; at < text.size(); ++at)
    {
        if (at > 0 && (isNameCharacter ((unsigned char) text[at - 1]) || (text[at - 1] & 0x80) != 0))
            continue;

        const juce::CharPointer_UTF8 start (text.data() + at);
        auto end = start;

        while (isNameCharacter (*end))
            ++end;

        if (end != start && (followsOpening (text, at) || isFollowedByValue (end))
            && ! juce::XmlElement::isValidXmlName (juce::String (start, end)))
            return true;
    }

    return false;
}
} // namespace

std::unique_ptr<juce::XmlElement> readStateElement (const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*> (data);

    if (size <= textOffset || juce::ByteOrder::littleEndianInt (bytes) != magicNumber)
        return nullptr;

    const auto length = (std::int32_t) juce::ByteOrder::littleEndianInt (bytes + lengthOffset);

    if (length <= 0)
        return nullptr;

    // Whatever the bytes, as getXmlFromBinary() takes them, with zeros behind them for JUCE's reader to step onto.
    std::string text (bytes + textOffset, std::min ((std::size_t) length, size - textOffset));
    const auto textLength = text.size();
    text.append (longestSequence, '\0');
    const std::string_view view (text.data(), textLength);

    if (isMismeasured (view) || mayNestTooDeep (view) || hasTooManyReferences (view) || declaresEntity (view)
        || hasInstructionAfterTheFirstTag (view) || endsInHexReference (view) || hasNameJuceAssertsOn (view))
        return nullptr;

    const auto* start = text.data();
    auto element =
        juce::parseXML (juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (start + text.size())));

    // A value may begin inside a character, where JUCE's strings measure short again.
    for (int index = 0; element != nullptr && index < element->getNumAttributes(); ++index)
        if (const auto* value = element->getAttributeValue (index).toRawUTF8();
            isMismeasured ({ value, std::strlen (value) }))
            return nullptr;

    return element;
}
