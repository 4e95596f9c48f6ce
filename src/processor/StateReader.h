#pragma once

#include <juce_core/juce_core.h>

/** Reads the bytes that juce::AudioProcessor::copyXmlToBinary() writes, whoever wrote them. Returns the root element
    with its attributes and without its children, or null if the bytes are damaged. Any thread.

    It stands in for getXmlFromBinary(), whose parser recurses once per nested element and per entity, and takes an
    element that is cut off between two attributes for a whole one.
*/
std::unique_ptr<juce::XmlElement> readStateElement (const void* data, std::size_t size);
