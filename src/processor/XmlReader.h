#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <string_view>

/** A small XML reader of our own for texts that anybody may have written (a state, the standalone application's
    settings file), in one pass, in time and memory that grow with the text's length alone, whatever the characters.
    Any thread.

    It reads what JUCE's writer writes and what a person may make of it by hand, as JUCE's own parser reads both: an
    element's first attribute of a name counts, its text, comments, processing instructions and CDATA sections are
    read over and dropped, and an end tag closes the element open, whatever it names. An '&' that begins none of the
    five named references and no numeric one is itself, as whoever typed it meant it: JUCE's writer never writes one,
    and JUCE's parser read what followed it, up to the next ';' wherever that stood, as the name of an entity, and
    without one refused the text. It refuses a document type (which would declare entities), a numeric reference that
    is malformed or names no character, a name that XML does not allow, and more elements, attributes or nesting than
    the limits allow. What it builds holds names and values that JUCE's writer writes back as well-formed XML.
*/
struct XmlReader
{
    XmlReader() = delete;

    struct Limits
    {
        int deepestNesting;         ///< Elements open at once, the root among them.
        std::size_t mostAttributes; ///< Of any one element.
        std::size_t mostElements;   ///< In the whole tree that readTree() builds, the root among them.
    };

    /** The values of attributes, by name. */
    using Attributes = std::map<juce::String, juce::String>;

    /** The values of those of the root's attributes that are named, the first of each. Its content is read over, and a
        text cut off between two of the root's attributes, or at a value without quotes, keeps the attributes before the
        cut. No other name becomes a string: JUCE keeps every identifier and tag in one pool, which the host's process
        shares, and a text may hold a thousand names of a kilobyte each.
    */
    static std::optional<Attributes> readRootAttributes (std::u32string_view text, const Limits&,
                                                         const juce::StringArray& names);

    /** The root with its attributes and every element inside it with theirs. A text cut off anywhere is refused. */
    static std::unique_ptr<juce::XmlElement> readTree (std::u32string_view text, const Limits&);
};
