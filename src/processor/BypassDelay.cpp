/*
 * Keeps a ring of recent samples per channel, all sharing one write position, and copies a delayed
 * stretch back out. playDelayed() counts back from the position that remember() has just advanced,
 * so it must follow it with a block of the same length.
 */
#include "processor/BypassDelay.h"

#include <algorithm>

void BypassDelay::prepare (int numChannels, int longestDelay, int longestBlock)
{
    // The oldest sample of a delayed block must still be there when the whole block has been remembered.
    const auto length = (std::size_t) (longestDelay + longestBlock);

    if (rings.size() != (std::size_t) numChannels)
    {
        rings.assign ((std::size_t) numChannels, std::vector<float> (length, 0.0f));
        writePosition = 0;
        return;
    }

    // A ring that is already long enough keeps its length, since shortening it would drop
    // remembered samples.
    if (rings.empty() || rings.front().size() >= length)
        return;

    // Oldest first, with silence before it, and the next sample at the start again.
    for (auto& ring : rings)
    {
        std::rotate (ring.begin(), ring.begin() + writePosition, ring.end());
        // Growing from 4 to 6 with writePosition 1, [e b c d] becomes [0 0 b c d e], and the next
        // writes replace the silence.
        ring.insert (ring.begin(), length - ring.size(), 0.0f);
    }

    writePosition = 0;
}

void BypassDelay::remember (const juce::AudioBuffer<float>& block)
{
    const auto numSamples = block.getNumSamples();
    const auto length = rings.empty() ? 0 : (int) rings.front().size();
    jassert (numSamples <= length && block.getNumChannels() >= (int) rings.size());

    const auto first = std::min (numSamples, length - writePosition);

    for (std::size_t channel = 0; channel < rings.size(); ++channel)
    {
        const auto* samples = block.getReadPointer ((int) channel);
        auto* ring = rings[channel].data();

        std::copy_n (samples, first, ring + writePosition);
        std::copy_n (samples + first, numSamples - first, ring);
    }

    // With no channels the length is 0, and the 1 avoids a division by zero.
    writePosition = (writePosition + numSamples) % std::max (length, 1);
}

void BypassDelay::playDelayed (juce::AudioBuffer<float>& block, int delay) const
{
    const auto numSamples = block.getNumSamples();
    const auto length = rings.empty() ? 0 : (int) rings.front().size();
    jassert (delay >= 0 && numSamples + delay <= length);

    if (length == 0)
        return;

    // The remainder can be negative, hence the added length: with length 10, writePosition 2, 4
    // samples and delay 1, -3 becomes 7, so 7, 8, 9 and then 0 are read.
    const auto start = ((writePosition - numSamples - delay) % length + length) % length;
    const auto first = std::min (numSamples, length - start);

    for (std::size_t channel = 0; channel < rings.size(); ++channel)
    {
        const auto* ring = rings[channel].data();
        auto* samples = block.getWritePointer ((int) channel);

        std::copy_n (ring + start, first, samples);
        std::copy_n (ring, numSamples - first, samples + first);
    }
}
