#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** The host's bypass: the dry signal, as late as the processed one, so that switching the bypass moves nothing in time.
    It remembers every block, processed or bypassed, so that a bypass begins with the signal's own past instead of a
    gap of silence. For one thread at a time; only prepare() allocates.
*/
class BypassDelay
{
public:
    /** Makes room for blocks of up to longestBlock samples, played up to longestDelay samples late. While the channel
        count stays, what it remembers stays too, so that a preparation in the middle of a bypass leaves no gap.
    */
    void prepare (int numChannels, int longestDelay, int longestBlock);

    /** Keeps the block's samples. */
    void remember (const juce::AudioBuffer<float>& block);

    /** Overwrites the block that was remembered last with the samples that came delay samples before it. */
    void playDelayed (juce::AudioBuffer<float>& block, int delay) const;

private:
    /** Per channel, the most recent samples, in a ring that has the same length in every channel. */
    std::vector<std::vector<float>> rings;
    int writePosition = 0; ///< Where the next sample goes: just after the newest, and on the oldest.
};
