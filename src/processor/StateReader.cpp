#include "processor/StateReader.h"

#include <algorithm>
#include <string_view>

namespace
{
constexpr std::uint32_t magicNumber = 0x21324356;
constexpr std::size_t lengthOffset = 4;
constexpr std::size_t textOffset = 8;

// JUCE's parser recurses once for each level that elements nest, at some 300 bytes of stack a level in a release
// build; this bound keeps that under 100 kB. A state itself is one element.
constexpr int deepestNesting = 256;

// JUCE's UTF-8 reader steps up to three bytes past the first byte of a sequence, whatever those bytes are.
constexpr std::size_t longestSequence = 4;

constexpr std::string_view whiteSpace = " \t\n\v\f\r";

/** A byte on which JUCE's parser and a scan byte by byte could part ways: one outside ASCII, after which JUCE's reader
    may step over the next bytes; an ampersand, whose entity takes in the text up to a semicolon; and a control
    character that a locale may count as white space.
*/
bool isUncertain (char byte)
{
    return (unsigned char) byte >= 0x80 || byte == '&'
           || ((unsigned char) byte < ' ' && whiteSpace.find (byte) == std::string_view::npos);
}

/** The most elements that JUCE's parser could open on a text of which a scan knows nothing: every '<', or the last
    byte of one written in more bytes than it needs.
*/
std::ptrdiff_t countPossibleOpenings (std::string_view text)
{
    return std::ranges::count_if (text, [] (char byte) { return byte == '<' || byte == '\xbc'; });
}

/** Steps from tag to tag as JUCE's parser does, far enough to know how deep its elements nest, on a text of plain ASCII
    without entities, and never deeper than the bound.
*/
class NestingScan
{
public:
    enum class Outcome
    {
        withinBound,
        tooDeep,
        outOfText
    };

    explicit NestingScan (std::string_view text) : rest (text) {}

    Outcome scanDocument()
    {
        skipSpace();

        if (skip ("<!DOCTYPE"))
        {
            hasDocumentType = true;

            if (! skipDocumentType())
                return Outcome::outOfText;

            skipSpace();
        }

        if (rest.empty())
            return Outcome::outOfText;

        isPastProlog = true;

        if (! skip ("<"))
            return Outcome::withinBound;

        switch (scanStartTag())
        {
            case StartTag::opened: break;
            case StartTag::outOfText: return Outcome::outOfText;
            case StartTag::closed:
            case StartTag::broken: return Outcome::withinBound;
        }

        depth = 1;
        return scanContent();
    }

    int getDepth() const { return depth; }

    /** Whether the scan stopped before it could tell that the text declares no document type. */
    bool mayHaveDocumentType() const { return hasDocumentType || ! isPastProlog; }

private:
    enum class StartTag
    {
        opened,
        closed,
        broken,
        outOfText
    };

    Outcome scanContent()
    {
        while (depth > 0)
        {
            skipSpace();

            if (rest.empty())
                return Outcome::outOfText;

            if (skip ("</"))
            {
                if (! skipPast (">"))
                    return Outcome::outOfText;

                --depth;
            }
            else if (skip ("<![CDATA["))
            {
                if (! skipPast ("]]>"))
                    return Outcome::outOfText;
            }
            else if (skip ("<"))
            {
                const auto tag = scanStartTag();

                if (tag == StartTag::outOfText)
                    return Outcome::outOfText;

                if (tag == StartTag::opened && ++depth > deepestNesting)
                    return Outcome::tooDeep;
            }
            else
            {
                rest.remove_prefix (std::min (rest.find ('<'), rest.size()));
            }
        }

        return Outcome::withinBound;
    }

    /** From after the '<'. A tag that JUCE gives up on opens nothing, and the text goes on where it gave up. */
    StartTag scanStartTag()
    {
        if (! skipName())
        {
            skipSpace();

            if (! skipName())
                return rest.empty() ? StartTag::outOfText : StartTag::broken;
        }

        for (;;)
        {
            skipSpace();

            if (rest.empty())
                return StartTag::outOfText;

            if (skip ("/>"))
                return StartTag::closed;

            if (skip (">"))
                return StartTag::opened;

            if (! skipName())
                return StartTag::broken;

            skipSpace();

            if (rest.empty())
                return StartTag::outOfText;

            // JUCE takes the character in, whether or not it is the '='.
            const auto isEquals = rest.front() == '=';
            rest.remove_prefix (1);

            if (! isEquals)
                return StartTag::broken;

            skipSpace();

            if (rest.empty())
                return StartTag::outOfText;

            const auto quote = rest.front();

            if (quote != '"' && quote != '\'')
                return StartTag::broken;

            rest.remove_prefix (1);

            if (! skipPast (std::string_view (&quote, 1)))
                return StartTag::outOfText;
        }
    }

    /** White space, comments and processing instructions, which JUCE's parser passes over alike. */
    void skipSpace()
    {
        for (;;)
        {
            rest.remove_prefix (std::min (rest.find_first_not_of (whiteSpace), rest.size()));

            if (! (skip ("<!--") ? skipPast ("-->") : skip ("<?") ? skipPast ("?>") : false))
                return;
        }
    }

    /** Counts brackets, as JUCE's parser does, without regard to quotes. */
    bool skipDocumentType()
    {
        for (auto open = 1; ! rest.empty(); rest.remove_prefix (1))
            if ((open += (rest.front() == '<') - (rest.front() == '>')) == 0)
                return skip (">");

        return false;
    }

    /** The characters that JUCE allows in a name; in ASCII that is letters, digits and "_-:.". */
    bool skipName()
    {
        const auto length = std::min (rest.find_first_not_of ("abcdefghijklmnopqrstuvwxyz"
                                                              "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                              "0123456789_-:."),
                                      rest.size());
        rest.remove_prefix (length);
        return length > 0;
    }

    bool skip (std::string_view start) { return rest.starts_with (start) && skipPast (start); }

    /** Or, when the end does not come, passes over everything: JUCE's parser reads nothing more. */
    bool skipPast (std::string_view end)
    {
        const auto position = rest.find (end);
        rest.remove_prefix (position == std::string_view::npos ? rest.size() : position + end.size());
        return position != std::string_view::npos;
    }

    std::string_view rest;
    int depth = 0;
    bool hasDocumentType = false, isPastProlog = false;
};

/** Whether JUCE's parser could recurse deeper than its stack allows, or loop forever: it expands an entity from a
    document type through other entities without limit.
*/
bool isHostile (std::string_view text)
{
    const auto firstUncertain =
        std::ranges::find_if (text, [] (char byte) { return byte == '\0' || isUncertain (byte); });
    const auto certain = text.substr (0, (std::size_t) (firstUncertain - text.begin()));

    NestingScan scan (certain);
    const auto outcome = scan.scanDocument();

    if (outcome == NestingScan::Outcome::tooDeep)
        return true;

    // A text of plain ASCII to its end, or to a zero at which JUCE's parser stops, has been scanned as JUCE reads it.
    if (outcome == NestingScan::Outcome::withinBound || firstUncertain == text.end() || *firstUncertain == '\0')
        return false;

    const auto unknown = text.substr (certain.size());
    const auto mayReferToEntity = unknown.find_first_of ("&\xa6") != std::string_view::npos;
    const auto mostOpenElements = scan.getDepth() + 1 + countPossibleOpenings (unknown);

    return (scan.mayHaveDocumentType() && mayReferToEntity) || mostOpenElements > deepestNesting;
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

    if (isHostile (std::string_view (text).substr (0, textLength)))
        return nullptr;

    const auto* start = text.data();
    return juce::parseXML (juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (start + text.size())));
}
