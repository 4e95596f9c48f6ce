#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Reads the header of a WAV file and says why the host cannot take its samples, or nothing when it can. The host
    takes what JUCE's WAV reader reads exactly and the plug-in can play: mono or stereo, in 8, 16, 24 or 32-bit
    integers or 32-bit floats, at 1 Hz to 1 MHz. Leaves the stream anywhere. Any thread.
*/
std::optional<juce::String> whyWavIsNotTaken (juce::InputStream& wav);
