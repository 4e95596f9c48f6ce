#include "processor/StateReader.h"

#include <cstring>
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

/** Walks a text as JUCE's parser walks it, step for step and with JUCE's own character reader, so that the two cannot
    part ways, but builds nothing and never recurses deeper than the bound. It looks out for what the parser cannot
    survive: elements nested deeper than its stack, an entity that a document type could expand without end, text on
    which it goes round for ever or steps past the end, and the names and encodings that JUCE asserts on. What the
    parser reads or refuses otherwise is the parser's to decide.
*/
class HostileTextScan
{
public:
    /** The text must end in zeros, as many as a character can take. */
    explicit HostileTextScan (const char* text) : input (text) {}

    bool isHostile()
    {
        if (! input.isEmpty() && skipHeader() && skipDocumentType())
            readElement (0);

        return hostile;
    }

private:
    bool skipHeader()
    {
        skipSpace();

        if (input.compareUpTo (juce::CharPointer_ASCII ("<?xml"), 5) != 0)
            return true;

        const auto end = juce::CharacterFunctions::find (input, juce::CharPointer_ASCII ("?>"));

        if (end.isEmpty())
            return false;

        // The parser asserts on an encoding other than UTF's.
        const auto encoding = juce::String (input, end)
                                  .fromFirstOccurrenceOf ("encoding", false, true)
                                  .fromFirstOccurrenceOf ("=", false, false)
                                  .fromFirstOccurrenceOf ("\"", false, false)
                                  .upToFirstOccurrenceOf ("\"", false, false)
                                  .trim();

        if (encoding.isNotEmpty() && ! encoding.startsWithIgnoreCase ("utf-"))
            return refuse();

        input = end + 2;
        skipSpace();
        return true;
    }

    bool skipDocumentType()
    {
        if (input.compareUpTo (juce::CharPointer_ASCII ("<!DOCTYPE"), 9) != 0)
            return true;

        input += 9;
        hasDocumentType = true;

        for (int open = 1; open > 0;)
        {
            const auto c = readNextChar();

            if (outOfData)
                return false;

            open += (c == '<') - (c == '>');
        }

        return true;
    }

    /** False where the parser gives up on the element around this one. */
    bool readElement (int depth)
    {
        skipSpace();

        if (outOfData || *input != '<')
            return false;

        ++input;
        auto end = endOfName (input);

        if (end == input)
        {
            skipSpace();
            end = endOfName (input);

            if (end == input)
                return false;
        }

        if (! isValidName (input, end))
            return refuse();

        for (input = end;;)
        {
            skipSpace();
            const auto c = *input;

            if (c == '/' && input[1] == '>')
            {
                input += 2;
                return true;
            }

            if (c == '>')
            {
                ++input;

                if (depth == deepestNesting)
                    return refuse();

                readChildren (depth + 1);
                return ! hostile;
            }

            if (! isNameCharacter (c))
                return true;

            const auto nameStart = input;
            input = endOfName (input);
            const auto nameEnd = input;
            skipSpace();

            if (readNextChar() != '=')
                return true;

            skipSpace();

            if (*input != '"' && *input != '\'')
                return true;

            if (! isValidName (nameStart, nameEnd))
                return refuse();

            skipQuoted();
        }
    }

    void readChildren (int depth)
    {
        while (! hostile)
        {
            const auto beforeSpace = input;
            skipSpace();

            if (outOfData)
                return;

            if (*input != '<')
            {
                input = beforeSpace;

                if (! skipText())
                    return;
            }
            else if (input[1] == '/')
            {
                if (const auto close = input.indexOf ((juce::juce_wchar) '>'); close >= 0)
                    advance (close + 1);

                return;
            }
            else if (input[1] == '!' && (input + 2).compareUpTo (juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
            {
                skipCharacterData();
            }
            else if (! readElement (depth))
            {
                return;
            }

            // Text after a processing instruction takes the parser back to before the instruction, for ever.
            if (input == beforeSpace && ! outOfData)
                refuse();
        }
    }

    void skipCharacterData()
    {
        for (input += 9;; ++input)
        {
            if (*input == 0)
            {
                outOfData = true;
                return;
            }

            if (*input == ']' && input[1] == ']' && input[2] == '>')
            {
                input += 3;
                return;
            }
        }
    }

    /** False where the parser gives up on the element around the text. */
    bool skipText()
    {
        while (! hostile)
        {
            const auto c = *input;

            if (c == '<')
            {
                if (! (input[1] == '!' && input[2] == '-' && input[3] == '-'))
                    return true;

                input += 4;

                if (! skipPast ("-->"))
                    return false;
            }
            else if (c == 0)
            {
                outOfData = true;
                return false;
            }
            else if (c == '&')
            {
                // The parser reads an entity that stands for markup as elements, which would have to be walked apart.
                if (const auto text = readEntity(); text.startsWithChar ('<') && text[1] != 0)
                    return refuse();
            }
            else
            {
                while (*input != '<' && *input != '&' && *input != 0)
                    ++input;
            }
        }

        return false;
    }

    void skipQuoted()
    {
        const auto quote = readNextChar();

        while (! outOfData && ! hostile)
        {
            const auto c = readNextChar();

            if (c == quote)
                return;

            // Back to the start of the character; from a byte out of place that can be further back than it was.
            --input;

            if (c == '&')
            {
                readEntity();
                continue;
            }

            for (;; ++input)
            {
                const auto character = *input;

                if (character == quote)
                {
                    ++input;
                    return;
                }

                if (character == '&')
                    break;

                if (character == 0)
                {
                    outOfData = true;
                    break;
                }
            }
        }
    }

    /** From the ampersand. Returns the name of an entity that the parser looks up, which is all it reads it as. */
    juce::String readEntity()
    {
        ++input;

        for (const auto* predefined : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto length = (int) std::strlen (predefined);

            if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (predefined), length) == 0)
            {
                input += length;
                return {};
            }
        }

        if (*input == '#')
        {
            skipCharacterReference();
            return {};
        }

        const auto semicolon = input.indexOf ((juce::juce_wchar) ';');

        if (semicolon < 0)
        {
            outOfData = true;
            return {};
        }

        // A document type defines it, maybe through other entities, which the parser expands without a limit.
        if (hasDocumentType)
            refuse();

        const juce::String name (input, (std::size_t) semicolon);
        advance (semicolon + 1);
        return name;
    }

    void skipCharacterReference()
    {
        constexpr auto mostHexDigits = 8, mostDigits = 12;
        ++input;

        if (*input == 'x' || *input == 'X')
        {
            ++input;

            for (int digits = 0; input[0] != ';'; ++input)
                if (juce::CharacterFunctions::getHexDigitValue (input[0]) < 0 || ++digits > mostHexDigits)
                    break;

            advance (1);
        }
        else if (input[0] >= '0' && input[0] <= '9')
        {
            for (int digits = 0; input[0] != ';'; ++input)
            {
                if (input[0] == 0)
                    return;

                if (++digits > mostDigits)
                    break;
            }

            advance (1);
        }
    }

    /** White space, comments and processing instructions, which the parser passes over alike. */
    void skipSpace()
    {
        for (;;)
        {
            input.incrementToEndOfWhitespace();

            if (input.isEmpty())
            {
                outOfData = true;
                return;
            }

            if (*input == '<' && input[1] == '!' && input[2] == '-' && input[3] == '-')
            {
                input += 4;

                if (! skipPast ("-->"))
                    return;
            }
            else if (*input == '<' && input[1] == '?')
            {
                input += 2;

                if (! skipPast ("?>"))
                    return;
            }
            else
            {
                return;
            }
        }
    }

    bool skipPast (const char* end)
    {
        const auto position = input.indexOf (juce::CharPointer_ASCII (end));

        if (position < 0)
        {
            outOfData = true;
            return false;
        }

        advance (position + (int) std::strlen (end));
        return true;
    }

    /** A step counted in characters found one way and taken another, which on bytes out of place can run over the end
        of the text: the parser would read on past it, and asserts.
    */
    void advance (int numCharacters)
    {
        for (; numCharacters > 0 && ! hostile; --numCharacters)
        {
            if (*input.getAddress() == 0)
                refuse();
            else
                ++input;
        }
    }

    juce::juce_wchar readNextChar()
    {
        const auto c = input.getAndAdvance();

        if (c == 0)
        {
            outOfData = true;
            --input;
        }

        return c;
    }

    static bool isNameCharacter (juce::juce_wchar c)
    {
        // Above ASCII the parser's table of name characters leaves out 128 to 159 and then asks the locale.
        constexpr juce::juce_wchar firstAskedOfTheLocale = 160;

        if (c >= 128 && c < firstAskedOfTheLocale)
            return false;

        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    static juce::CharPointer_UTF8 endOfName (juce::CharPointer_UTF8 p)
    {
        while (isNameCharacter (*p))
            ++p;

        return p;
    }

    static bool isValidName (juce::CharPointer_UTF8 start, juce::CharPointer_UTF8 end)
    {
        return juce::XmlElement::isValidXmlName (juce::String (start, end));
    }

    bool refuse()
    {
        hostile = true;
        return false;
    }

    juce::CharPointer_UTF8 input;
    bool outOfData = false, hasDocumentType = false, hostile = false;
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

    // Whatever the bytes, as getXmlFromBinary() takes them, with zeros behind them for JUCE's reader to step onto.
    std::string text (bytes + textOffset, std::min ((std::size_t) length, size - textOffset));
    const auto textLength = text.size();
    text.append (longestSequence, '\0');

    if (isMismeasured ({ text.data(), textLength }) || HostileTextScan (text.data()).isHostile())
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
