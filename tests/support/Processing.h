/*
 * Sets a processor up from texts and runs whole buffers through it, block by block. prepare() has
 * to come before process(), which leaves its input alone and returns a processed copy.
 */
#pragma once

#include "processor/ZibiloAudioProcessor.h"
#include "support/Signals.h"

/** A parameter and a text to set it from. */
struct Setting
{
    Slot::Index slot;
    const char* text;
};

using Settings = std::vector<Setting>;

inline void configure (ZibiloAudioProcessor& processor, const Settings& settings)
{
    /* Taken in order, so the last text for a slot wins: allOn + Settings { { Slot::thresh, "-20" }
       } sets thresh from "-20". */
    for (const auto [slot, text] : settings)
        processor.parameter (slot).setValue (processor.parameter (slot).getValueForText (text));
}

inline void prepare (ZibiloAudioProcessor& processor, double sampleRate = 48000.0, int numChannels = 2,
                     int blockSize = 512)
{
    /* The layout and rate are set first, so that prepareToPlay() already finds them in the
       processor. */
    processor.setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

/* Meant for a view such as slice() returns, through which the result reaches the viewed audio. A
   named buffer that owns its samples would be copied, and the result lost with the copy. */
inline void processBlock (ZibiloAudioProcessor& processor, Audio block)
{
    juce::MidiBuffer noMidi;
    processor.processBlock (block, noMidi);
}

inline Audio process (ZibiloAudioProcessor& processor, const Audio& input, int blockSize = 512)
{
    Audio audio;
    audio.makeCopyOf (input);

    /* With blocks of 512, 1000 samples go through as 512 and 488. */
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        processBlock (processor, slice (audio, start, std::min (blockSize, audio.getNumSamples() - start)));

    return audio;
}

/** Every stage at work. */
inline const Settings allOn { { Slot::thresh, "-40" },
                              { Slot::saturation, "50" },
                              { Slot::hicut, "7746" },
                              { Slot::lookahead, "on" },
                              { Slot::msencode, "on" } };

inline Settings operator+ (Settings settings, const Settings& more)
{
    settings.insert (settings.end(), more.begin(), more.end());
    return settings;
}

inline constexpr Slot::Index continuousSlots[] { Slot::thresh,     Slot::knee,   Slot::ratio,      Slot::freqLo,
                                                 Slot::freqHi,     Slot::output, Slot::stereolink, Slot::hicut,
                                                 Slot::saturation, Slot::mix,    Slot::atk,        Slot::rel };
