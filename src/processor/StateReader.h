#pragma once

#include <juce_core/juce_core.h>

/** Reads the bytes that juce::AudioProcessor::copyXmlToBinary() writes, whoever wrote them. Returns the root element as
    JUCE's parser reads the text, or null if the bytes are damaged. Any thread.

    JUCE's parser decides what the text holds. Before it runs, a few scans of the bytes, none of them a grammar, refuse
    what the parser cannot survive: more tags than its stack can nest, entities that it would expand for ever, text on
    which it goes round for ever or runs past the end, and names and characters on which JUCE asserts or its strings
    write past their memory. Each scan assumes the worst of a byte that a broken character lets JUCE's reader misread.
*/
std::unique_ptr<juce::XmlElement> readStateElement (const void* data, std::size_t size);
