// The one place where the processor knows its editor.

#include "processor/ZibiloAudioProcessor.h"

juce::AudioProcessorEditor* ZibiloAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void ZibiloAudioProcessor::refreshEditor() {}
