#pragma once

#include "processor/XmlReader.h"

/** The values of a state's attributes, by name. */
using StateAttributes = XmlReader::Attributes;

/** Reads the bytes that juce::AudioProcessor::copyXmlToBinary() writes, whoever wrote them. Returns the values of those
    of the root's attributes that are named and that it has, or nothing if the bytes are damaged. Any thread.

    The text is read by XmlReader, our own, in one pass, in time and memory that grow with the text's length
    alone, whatever the bytes: a state comes from projects and preset files that anybody may have written. It reads
    what JUCE's writer writes and what a person may make of it by hand, as JUCE's own parser reads both:
    - a byte that begins no well-formed UTF-8 character is the Latin-1 character of its value;
    - a text cut off between two of the root's attributes keeps the attributes before the cut, and so does a value
      without quotes, before which the reading stops;
    - the root's first attribute of a name counts, and its children, their text, comments, processing instructions and
      CDATA sections are read over and dropped; an end tag closes the element open, whatever it names.
    An '&' that begins none of the five named references and no numeric one is itself, as whoever typed it meant it:
    JUCE's writer never writes one, and JUCE's parser read what followed it, up to the next ';' wherever that stood, as
    the name of an entity, and without one refused the state.

    It refuses a document type (which would declare entities), a numeric reference that is malformed or names no
    character, a name that XML does not allow, a text longer than 1 MB, elements nested more than 256 deep and a root of
    more than 1024 attributes.

    No other name than those asked for becomes a string: JUCE keeps every identifier and tag in one pool, which the
    host's process shares, and a state may hold a thousand names of a kilobyte each.
*/
std::optional<StateAttributes> readStateAttributes (const void* data, std::size_t size, const juce::StringArray& names);
