/*
 * Walks once through decoded characters and gives either chosen attributes of the root or a whole
 * tree of elements. Both ways share one path: the prolog is skipped, the root's start tag is read,
 * and its content is followed up to its end tag; what comes after that is not looked at. A single
 * position, moved by the small reading methods, carries the state between them, so each method
 * relies on where the one before it stopped. A start tag reports how it ended, and the callers
 * decide from that whether a text cut short still counts.
 */
#include "processor/XmlReader.h"

#include "processor/Utf8OrLatin1.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{
// Enough for any character, with leading zeros: "&#1114111;" and "&#x10FFFF;" take 7 and 6.
constexpr std::size_t mostDecimalDigits = 10;
constexpr std::size_t mostHexDigits = 8;
constexpr char32_t lastCharacter = 0x10ffff;

//==============================================================================
bool isSpace (char32_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The gaps matter as much as the ranges: U+00D7 lies between two of them, and the surrogates after
// U+D7FF belong to none.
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

// These may follow but not begin a name: "a2" is one, "2a" is not.
bool isNameCharacter (char32_t c)
{
    return isNameStart (c) || c == '-' || c == '.' || c == 0xb7 || (c >= '0' && c <= '9') || (c >= 0x300 && c <= 0x36f)
           || (c >= 0x203f && c <= 0x2040);
}

// Zero is left out because it would end a juce::String early. A control character such as 1
// passes.
bool isCharacter (char32_t c)
{
    return c > 0 && c <= lastCharacter && (c < 0xd800 || c > 0xdfff);
}

//==============================================================================
/** One pass over the text. Every step either moves on or refuses, and nothing is looked at twice. */
class Reader
{
public:
    Reader (std::u32string_view textToRead, const XmlReader::Limits& limitsToKeep)
        : text (textToRead), limits (limitsToKeep)
    {}

    std::unique_ptr<juce::XmlElement> readTree()
    {
        auto root = readRootStartTag();

        // A cut root is refused here, although readRootAttributes() accepts one.
        if (! root || root->ending == Ending::cut)
            return nullptr;

        auto element = makeElement (*root);

        if (root->ending == Ending::open && ! readContent (element.get()))
            return nullptr;

        return element;
    }

    std::optional<XmlReader::Attributes> readRootAttributes (const juce::StringArray& names)
    {
        // The wanted names are turned into the text's own kind of characters, so that names can be
        // compared without making a juce::String of each one in the text.
        for (const auto& name : names)
            wantedNames.push_back (Utf8OrLatin1::decode (name.toStdString()));

        // Has to be set before the start tag is read, because isKept() asks for it at each
        // attribute.
        onlyWantedNames = true;
        const auto root = readRootStartTag();

        // A root cut inside its start tag has no content to read and keeps what it has. One whose
        // start tag is complete must also have its end tag, or the whole text is refused.
        if (! root || (root->ending == Ending::open && ! readContent (nullptr)))
            return std::nullopt;

        XmlReader::Attributes attributes;

        for (const auto& [name, value] : root->attributes)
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
        std::u32string name;
        std::vector<Attribute> attributes;
        // Damaged until shown otherwise, so that every early return from readStartTag() counts as
        // a refusal.
        Ending ending = Ending::damaged;
    };

    std::optional<StartTag> readRootStartTag()
    {
        // Comments are already skipped, so a "<!" that is left can only open a declaration such as
        // a document type.
        if (! skipProlog() || ! lookingAt (U"<") || lookingAt (U"<!"))
            return std::nullopt;

        auto root = readStartTag (true);

        if (root.ending == Ending::damaged)
            return std::nullopt;

        return root;
    }

    /** Where only some names are wanted, the first of each of those; otherwise every attribute. */
    bool isKept (const std::u32string& name, const StartTag& tag) const
    {
        // With b="1" b="2" the first is kept and the second dropped. The search stays short, as no
        // more attributes are kept than there are wanted names.
        return ! onlyWantedNames
               || (std::ranges::find (wantedNames, name) != wantedNames.end()
                   && std::ranges::none_of (tag.attributes,
                                            [&name] (const Attribute& kept) { return kept.name == name; }));
    }

    static std::unique_ptr<juce::XmlElement> makeElement (const StartTag& tag)
    {
        auto element = std::make_unique<juce::XmlElement> (Utf8OrLatin1::toString (tag.name));
        // When a tree is built, the tag still holds repeated names. setAttribute() replaces an
        // earlier value, so without this set the last one would win instead of the first.
        std::unordered_set<std::u32string> seen;

        for (const auto& [name, value] : tag.attributes)
            if (seen.insert (name).second)
                element->setAttribute (juce::Identifier (Utf8OrLatin1::toString (name)),
                                       Utf8OrLatin1::toString (value));

        return element;
    }

    bool atEnd() const { return at == text.size(); }
    // The zero at the end equals none of the characters that callers compare with, so they need no
    // end check of their own.
    char32_t next() const { return atEnd() ? 0 : text[at]; }
    bool lookingAt (std::u32string_view start) const { return text.substr (at).starts_with (start); }

    bool skipPast (std::u32string_view end)
    {
        // Where the end is not found the position stays put, and each caller gives up.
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

        // The position has already moved past the run of characters, even if its first one is not
        // allowed, so callers must treat a missing name as damage and not try again.
        if (at == start || ! isNameStart (text[start]))
            return std::nullopt;

        return std::u32string (text.substr (start, at - start));
    }

    /** A character reference or one of the five named ones, from its '&', or else the '&' itself. Nothing, where a
        numeric reference is damaged.
    */
    std::optional<char32_t> readReference()
    {
        // Only the '&' is passed before the names are tried. If none fits, it is returned alone
        // and what follows is read as ordinary characters, so "&foo;" comes out unchanged.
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

            // Near the end of the text the candidate is shorter than the name, and ranges of
            // unequal length do not match.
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

        // Takes one digit more than allowed, which is how the check below notices a number that is
        // too long. Even 9 hexadecimal or 11 decimal digits fit in 64 bits, so the value cannot
        // overflow. "&#65;" goes from 6 to 65, an 'A'.
        for (; digits <= mostDigits && ! atEnd() && digitValue (text[at]) < base; ++digits, ++at)
            value = value * base + digitValue (text[at]);

        // The range is checked before the value is narrowed to 32 bits: 4294967361 has the ten
        // digits allowed, but would wrap round to 65.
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

        // Not below either base, so it ends the run of digits.
        return 16;
    }

    /** From the opening quote to past the closing one. Any character but the quote may stand inside, '<' too. */
    std::optional<std::u32string> readQuotedValue()
    {
        // The caller has made sure that a quote stands here; there is no end check before this
        // read.
        const auto quote = text[at++];
        std::u32string value;

        for (;;)
        {
            // A text that ends inside a value is damaged, not cut: after b="1", a lone c= still
            // keeps b, but c="2 without its closing quote refuses everything.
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

        if (auto name = readName())
            tag.name = std::move (*name);
        else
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

            // Also reached when the text ends right after the '='. Only the root may end this way;
            // readContent() refuses it in a child.
            if (next() != '"' && next() != '\'')
            {
                tag.ending = Ending::cut;
                return tag;
            }

            auto value = readQuotedValue();

            // Counts every attribute read, dropped ones too. With a limit of 2, the third has the
            // index 2 and is refused. Where attributes are not kept, their number is not limited.
            if (! value || (keepAttributes && numAttributes == limits.mostAttributes))
                return tag;

            if (keepAttributes && isKept (*name, tag))
                tag.attributes.push_back ({ std::move (*name), std::move (*value) });
        }
    }

    /** An element that is open, with the children read so far. */
    struct OpenElement
    {
        // Not owned here: the root belongs to readTree(), any other element to the children list
        // of its parent, until close() hands it over.
        juce::XmlElement* element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    /** The content of the root, after its start tag, to past its end tag. The elements inside it are kept only where
        a root to keep them in is given.
    */
    bool readContent (juce::XmlElement* root)
    {
        // Stays empty when no tree is wanted, which is why the depth is counted separately.
        // Keeping the open elements in a list instead of recursing also spares the call stack. If
        // the reading fails, the list frees the children not yet handed over.
        std::vector<OpenElement> open;
        std::size_t elements = 1;

        if (root != nullptr)
            open.push_back ({ root, {} });

        for (auto depth = 1; depth > 0;)
        {
            if (atEnd())
                return false;

            // Has to come before the tests for tags, since these begin with '<' as well and would
            // be refused as start tags without a name. A document type inside the content meets
            // just that refusal.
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

                if (root != nullptr)
                    close (open);
            }
            else if (lookingAt (U"<"))
            {
                const auto tag = readStartTag (root != nullptr);

                if (tag.ending != Ending::empty && tag.ending != Ending::open)
                    return false;

                // Only an open element adds to the depth, so an empty one may still stand inside
                // the deepest element allowed.
                if (tag.ending == Ending::open && ++depth > limits.deepestNesting)
                    return false;

                if (root != nullptr)
                {
                    if (++elements > limits.mostElements)
                        return false;

                    auto element = makeElement (tag);
                    // Taken before the move below, which leaves the local pointer empty; the
                    // element itself stays where it is.
                    auto* added = element.get();
                    open.back().children.push_back (std::move (element));

                    if (tag.ending == Ending::open)
                        open.push_back ({ added, {} });
                }
            }
            else if (next() == '&')
            {
                // The character is dropped, but a damaged numeric reference in the text still
                // refuses the whole.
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

    /** Hands the innermost open element its children, in their order, each in one step rather than by a walk along
        the ones before it.
    */
    static void close (std::vector<OpenElement>& open)
    {
        auto& [element, children] = open.back();

        // Going backwards restores the order: of b, c and d, d is put in front first, then c, then
        // b. release() passes ownership to the parent element.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            element->prependChildElement (child->release());

        open.pop_back();
    }

    // Only a view, so the caller's characters must outlive the reader.
    std::u32string_view text;
    XmlReader::Limits limits;
    // Never past the end of the text, since substr() throws there. It is not reset, so a reader
    // serves for one reading.
    std::size_t at = 0;
    bool onlyWantedNames = false;
    std::vector<std::u32string> wantedNames;
};
} // namespace

std::optional<XmlReader::Attributes> XmlReader::readRootAttributes (std::u32string_view text, const Limits& limits,
                                                                    const juce::StringArray& names)
{
    return Reader (text, limits).readRootAttributes (names);
}

std::unique_ptr<juce::XmlElement> XmlReader::readTree (std::u32string_view text, const Limits& limits)
{
    return Reader (text, limits).readTree();
}
