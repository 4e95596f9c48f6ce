#include "processor/StateReader.h"

#include <optional>
#include <string_view>

namespace
{
constexpr std::uint32_t magicNumber = 0x21324356;
constexpr std::size_t lengthOffset = 4;
constexpr std::size_t textOffset = 8;
constexpr int deepestNesting = 1024;
constexpr std::string_view whiteSpace = " \t\r\n\v\f";

std::optional<juce::String> fromUtf8 (std::string_view bytes)
{
    const std::string terminated (bytes);

    if (! juce::CharPointer_UTF8::isValidString (terminated.c_str(), (int) terminated.size()))
        return std::nullopt;

    return juce::String (terminated);
}

/** Walks an XML text without recursion, to check that its root element is whole. */
class XmlScanner
{
public:
    explicit XmlScanner (std::string_view text) : rest (text) {}

    /** The root element's opening tag, without the closing bracket. */
    std::optional<std::string_view> findRootTag()
    {
        if (! skipProlog())
            return std::nullopt;

        const auto atRoot = rest;

        if (! skipNameAndAttributes())
            return std::nullopt;

        const auto rootTag = atRoot.substr (0, atRoot.size() - rest.size());
        return skipEndOfTag() && skipContent() ? std::optional (rootTag) : std::nullopt;
    }

private:
    bool skipProlog()
    {
        for (skipWhiteSpace(); rest.starts_with ("<?") || rest.starts_with ("<!"); skipWhiteSpace())
            if (! skipMarkup())
                return false;

        return true;
    }

    bool skipContent()
    {
        while (depth > 0 && depth <= deepestNesting)
        {
            rest.remove_prefix (std::min (rest.find ('<'), rest.size()));

            if (! skipMarkup())
                return false;
        }

        return depth == 0;
    }

    bool skipMarkup()
    {
        if (skip ("<?"))
            return skipPast ("?>");

        if (skip ("<!--"))
            return skipPast ("-->");

        if (skip ("<![CDATA["))
            return skipPast ("]]>");

        if (skip ("<!"))
            return skipDeclaration();

        if (skip ("</"))
        {
            --depth;
            return skipPast (">");
        }

        return skipNameAndAttributes() && skipEndOfTag();
    }

    /** A document type, with the declarations inside it. The entities that it defines are never expanded. */
    bool skipDeclaration()
    {
        auto open = 1;

        for (; open > 0 && ! rest.empty(); rest.remove_prefix (1))
            open += (rest.front() == '<') - (rest.front() == '>');

        return open == 0;
    }

    bool skipNameAndAttributes()
    {
        if (! skip ("<") || ! skipName())
            return false;

        while (! rest.starts_with ('>') && ! rest.starts_with ("/>"))
            if (! (skipName() && skip ("=") && skipQuotedValue()))
                return false;

        return true;
    }

    bool skipEndOfTag()
    {
        depth += rest.starts_with ('>');
        return skipPast (">");
    }

    bool skipName()
    {
        skipWhiteSpace();
        const auto length = std::min (rest.find_first_of (" \t\r\n\v\f=/>"), rest.size());
        const auto name = fromUtf8 (rest.substr (0, length));

        rest.remove_prefix (length);
        skipWhiteSpace();
        return name && juce::XmlElement::isValidXmlName (*name);
    }

    bool skipQuotedValue()
    {
        skipWhiteSpace();
        const auto isClosed = skip ("\"") ? skipPast ("\"") : skip ("'") && skipPast ("'");

        skipWhiteSpace();
        return isClosed;
    }

    void skipWhiteSpace() { rest.remove_prefix (std::min (rest.find_first_not_of (whiteSpace), rest.size())); }

    bool skip (std::string_view start) { return rest.starts_with (start) && skipPast (start); }

    bool skipPast (std::string_view end)
    {
        const auto position = rest.find (end);

        if (position == std::string_view::npos)
            return false;

        rest.remove_prefix (position + end.size());
        return true;
    }

    std::string_view rest;
    int depth = 0;
};
} // namespace

std::unique_ptr<juce::XmlElement> readStateElement (const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*> (data);

    if (size <= textOffset || juce::ByteOrder::littleEndianInt (bytes) != magicNumber)
        return nullptr;

    const auto length = (std::int32_t) juce::ByteOrder::littleEndianInt (bytes + lengthOffset);

    if (length <= 0)
        return nullptr;

    const std::string_view text (bytes + textOffset, std::min ((std::size_t) length, size - textOffset));
    const auto rootTag = XmlScanner (text.substr (0, text.find ('\0'))).findRootTag();
    const auto rootText = rootTag ? fromUtf8 (*rootTag) : std::nullopt;

    if (! rootText)
        return nullptr;

    juce::XmlDocument document (*rootText + "/>");
    return document.getDocumentElement (true);
}
