#include "processor/StateReader.h"

#include "processor/Utf8OrLatin1.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Enough for any character, with leading zeros: "&#1114111;" and "&#x10FFFF;" take 7 and 6.
constexpr std::size_t mostDecimalDigits = 10;
constexpr std::size_t mostHexDigits = 8;
constexpr char32_t lastCharacter = 0x10ffff;

//==============================================================================
bool isSpace (char32_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameStart (char32_t c)
{
    const struct
    {
        char32_t first, last;
    } ranges[] { { ':', ':' },       { 'A', 'Z' },       { '_', '_' },       { 'a', 'z' },
                 { 0xc0, 0xd6 },     { 0xd8, 0xf6 },     { 0xf8, 0x2ff },    { 0x370, 0x37d },
                 { 0x37f, 0x1fff },  { 0x200c, 0x200d }, { 0x2070, 0x218f }, { 0x2c00, 0x2fef },
                 { 0x3001, 0xd7ff }, { 0xf900, 0xfdcf }, { 0xfdf0, 0xfffd }, { 0x10000, 0xeffff } };

    return std::any_of (std::begin (ranges), std::end (ranges),
                        [c] (const auto& range) { return c >= range.first && c <= range.last; });
}

bool isNameCharacter (char32_t c)
{
    return isNameStart (c) || c == '-' || c == '.' || c == 0xb7 || (c >= '0' && c <= '9') || (c >= 0x300 && c <= 0x36f)
           || (c >= 0x203f && c <= 0x2040);
}

bool isCharacter (char32_t c)
{
    return c > 0 && c <= lastCharacter && (c < 0xd800 || c > 0xdfff);
}

//==============================================================================
/** One pass over the text. Every step either moves on or refuses, and nothing is looked at twice. */
class Reader
{
public:
    Reader (std::u32string_view textToRead, const juce::StringArray& names) : text (textToRead)
    {
        for (const auto& name : names)
            wantedNames.push_back (Utf8OrLatin1::decode (name.toStdString()));
    }

    std::optional<StateAttributes> readDocument()
    {
        if (! skipProlog() || ! lookingAt (U"<") || lookingAt (U"<!"))
            return std::nullopt;

        auto root = readStartTag (true);

        if (root.ending == Ending::damaged)
            return std::nullopt;

        if (root.ending == Ending::open && ! skipContent())
            return std::nullopt;

        StateAttributes attributes;

        for (const auto& [name, value] : root.attributes)
            attributes.emplace (Utf8OrLatin1::toString (name), Utf8OrLatin1::toString (value));

        return attributes;
    }

private:
    enum class Ending
    {
        empty,   ///< "/>"
        open,    ///< ">", and its content follows.
        cut,     ///< The text ended, or a value had no quotes: the reading stops there.
        damaged, ///< Anything else.
    };

    struct Attribute
    {
        std::u32string name, value;
    };

    struct StartTag
    {
        /** The first of each wanted name. */
        std::vector<Attribute> attributes;
        Ending ending = Ending::damaged;
    };

    bool isWanted (const std::u32string& name, const StartTag& tag) const
    {
        return std::ranges::find (wantedNames, name) != wantedNames.end()
               && std::ranges::none_of (tag.attributes, [&name] (const Attribute& kept) { return kept.name == name; });
    }

    bool atEnd() const { return at == text.size(); }
    char32_t next() const { return atEnd() ? 0 : text[at]; }
    bool lookingAt (std::u32string_view start) const { return text.substr (at).starts_with (start); }

    bool skipPast (std::u32string_view end)
    {
        const auto found = text.find (end, at);

        if (found == std::u32string_view::npos)
            return false;

        at = found + end.size();
        return true;
    }

    void skipSpace()
    {
        while (! atEnd() && isSpace (text[at]))
            ++at;
    }

    /** White space, comments and processing instructions, the XML declaration among them, before the root. */
    bool skipProlog()
    {
        for (skipSpace();; skipSpace())
        {
            if (lookingAt (U"<!--"))
            {
                if (! skipPast (U"-->"))
                    return false;
            }
            else if (lookingAt (U"<?"))
            {
                if (! skipPast (U"?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    std::optional<std::u32string> readName()
    {
        const auto start = at;

        while (! atEnd() && isNameCharacter (text[at]))
            ++at;

        if (at == start || ! isNameStart (text[start]))
            return std::nullopt;

        return std::u32string (text.substr (start, at - start));
    }

    /** A character reference or one of the five named ones, from its '&', or else the '&' itself. Nothing, where a
        numeric reference is damaged.
    */
    std::optional<char32_t> readReference()
    {
        ++at;

        // JUCE's writer writes these in lower case; its reader, and so a hand edit, takes any case.
        const struct
        {
            std::u32string_view name;
            char32_t character;
        } named[] { { U"amp;", '&' }, { U"lt;", '<' }, { U"gt;", '>' }, { U"quot;", '"' }, { U"apos;", '\'' } };

        for (const auto& [name, character] : named)
        {
            const auto candidate = text.substr (at, name.size());

            if (std::ranges::equal (candidate, name, [] (char32_t a, char32_t b) { return lowerCase (a) == b; }))
            {
                at += name.size();
                return character;
            }
        }

        if (next() != '#')
            return U'&';

        ++at;
        const auto isHex = next() == 'x' || next() == 'X';
        at += isHex ? 1 : 0;

        const auto base = isHex ? 16u : 10u;
        const auto mostDigits = isHex ? mostHexDigits : mostDecimalDigits;
        std::uint64_t value = 0;
        std::size_t digits = 0;

        for (; digits <= mostDigits && ! atEnd() && digitValue (text[at]) < base; ++digits, ++at)
            value = value * base + digitValue (text[at]);

        if (digits == 0 || digits > mostDigits || next() != ';' || value > lastCharacter
            || ! isCharacter ((char32_t) value))
            return std::nullopt;

        ++at;
        return (char32_t) value;
    }

    static char32_t lowerCase (char32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

    static unsigned digitValue (char32_t c)
    {
        if (c >= '0' && c <= '9')
            return (unsigned) (c - '0');

        if (lowerCase (c) >= 'a' && lowerCase (c) <= 'f')
            return (unsigned) (lowerCase (c) - 'a' + 10);

        return 16;
    }

    /** From the opening quote to past the closing one. Any character but the quote may stand inside, '<' too. */
    std::optional<std::u32string> readQuotedValue()
    {
        const auto quote = text[at++];
        std::u32string value;

        for (;;)
        {
            if (atEnd())
                return std::nullopt;

            if (text[at] == quote)
            {
                ++at;
                return value;
            }

            if (text[at] == '&')
            {
                const auto character = readReference();

                if (! character)
                    return std::nullopt;

                value += *character;
            }
            else
            {
                value += text[at++];
            }
        }
    }

    /** From a '<' that begins a start tag. The attributes are kept only where they are wanted. */
    StartTag readStartTag (bool keepAttributes)
    {
        StartTag tag;
        ++at;
        skipSpace();

        if (! readName())
            return tag;

        for (auto numAttributes = std::size_t { 0 };; ++numAttributes)
        {
            skipSpace();

            if (atEnd())
            {
                tag.ending = Ending::cut;
                return tag;
            }

            if (lookingAt (U"/>") || lookingAt (U">"))
            {
                tag.ending = lookingAt (U">") ? Ending::open : Ending::empty;
                at += tag.ending == Ending::open ? 1 : 2;
                return tag;
            }

            auto name = readName();
            skipSpace();

            if (! name || next() != '=')
                return tag;

            ++at;
            skipSpace();

            if (next() != '"' && next() != '\'')
            {
                tag.ending = Ending::cut;
                return tag;
            }

            auto value = readQuotedValue();

            if (! value || (keepAttributes && numAttributes == mostAttributes))
                return tag;

            if (keepAttributes && isWanted (*name, tag))
                tag.attributes.push_back ({ std::move (*name), std::move (*value) });
        }
    }

    /** The content of the root, after its start tag, to past its end tag. */
    bool skipContent()
    {
        for (auto depth = 1; depth > 0;)
        {
            if (atEnd())
                return false;

            if (lookingAt (U"<!--") || lookingAt (U"<![CDATA[") || lookingAt (U"<?"))
            {
                const auto end = lookingAt (U"<!--") ? U"-->" : lookingAt (U"<?") ? U"?>" : U"]]>";

                if (! skipPast (end))
                    return false;
            }
            else if (lookingAt (U"</"))
            {
                if (! skipPast (U">"))
                    return false;

                --depth;
            }
            else if (lookingAt (U"<"))
            {
                const auto ending = readStartTag (false).ending;

                if (ending != Ending::empty && ending != Ending::open)
                    return false;

                if (ending == Ending::open && ++depth > deepestNesting)
                    return false;
            }
            else if (next() == '&')
            {
                if (! readReference())
                    return false;
            }
            else
            {
                ++at;
            }
        }

        return true;
    }

    std::u32string_view text;
    std::size_t at = 0;
    std::vector<std::u32string> wantedNames;
};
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
    return Reader (characters, names).readDocument();
}
