#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Turns channels 0 and 1 of a buffer from left and right into mid and side and back. For one thread at a time. */
class MSConverter
{
public:
    void encode (juce::AudioBuffer<float>& buffer);

    /** The conversion is its own inverse. */
    void decode (juce::AudioBuffer<float>& buffer) { encode (buffer); }
};
