#pragma once

#include <juce_core/juce_core.h>

/** Reads the bytes that juce::AudioProcessor::copyXmlToBinary() writes, whoever wrote them. Returns the root element as
    JUCE's parser reads the text, or null if the bytes are damaged. Any thread.

    JUCE's parser decides what the text holds. Before it runs, a scan without recursion refuses what it cannot survive:
    elements nested deeper than it has stack for, and a document type whose entities it would expand without end.
*/
std::unique_ptr<juce::XmlElement> readStateElement (const void* data, std::size_t size);
