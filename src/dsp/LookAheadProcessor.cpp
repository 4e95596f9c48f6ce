#include "dsp/LookAheadProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr auto windowMs = 2.0f;
constexpr auto attackMs = 0.4f;
constexpr auto releaseMs = 0.26666668f;

/** The one-pole coefficient that leaves 31.6 % of a step after the given number of samples. */
float coefficientFor (float numSamples)
{
    return 1.0f - std::pow (0.316f, 1.0f / numSamples);
}
} // namespace

void LookAheadProcessor::prepare (double newSampleRate, int newNumChannels, int newBlockSize)
{
    if (newSampleRate == sampleRate && newNumChannels == numChannels && newBlockSize == blockSize)
        return;

    const auto samplesPerMs = (float) (newSampleRate / 1000.0);
    windowSize = (int) std::ceil (windowMs * samplesPerMs);
    capacity = 2 * (std::size_t) windowSize;
    attack = coefficientFor (attackMs * samplesPerMs);
    release = coefficientFor (releaseMs * samplesPerMs);

    scratch.resize ((std::size_t) newBlockSize);
    channelStates.resize ((std::size_t) newNumChannels);
    reset();

    sampleRate = newSampleRate;
    numChannels = newNumChannels;
    blockSize = newBlockSize;
}

void LookAheadProcessor::reset()
{
    // Outside prepare() the sizes stay as they are, so nothing here allocates.
    for (auto& state : channelStates)
    {
        state.ring.assign (capacity, {});
        state.head = state.tail = 0;
        state.counter = 0;
        state.stage1 = state.stage2 = 1.0f;
        state.gainDelay.buffer.assign ((std::size_t) windowSize, 1.0f);
        state.audioDelay.buffer.assign ((std::size_t) windowSize, 0.0f);
    }
}

void LookAheadProcessor::processGains (float* gains, int channel, int numSamples)
{
    auto& state = channelStates[(std::size_t) channel];
    auto* delayedGains = scratch.data();

    std::copy_n (gains, numSamples, delayedGains);
    state.gainDelay.process (delayedGains, numSamples);

    takeWindowedMinimum (state, gains, numSamples);
    smooth (state, gains, numSamples);
    juce::FloatVectorOperations::min (gains, gains, delayedGains, numSamples);
}

void LookAheadProcessor::delayAudio (float* audio, int channel, int numSamples)
{
    channelStates[(std::size_t) channel].audioDelay.process (audio, numSamples);
}

void LookAheadProcessor::takeWindowedMinimum (ChannelState& state, float* gains, int numSamples) const
{
    const auto after = [this] (std::size_t index) { return index + 1 == capacity ? 0 : index + 1; };
    const auto before = [this] (std::size_t index) { return (index == 0 ? capacity : index) - 1; };

    auto* ring = state.ring.data();
    auto head = state.head, tail = state.tail;
    auto counter = state.counter;
    auto oldest = ring[head];

    for (int i = 0; i < numSamples; ++i)
    {
        const MinEntry newest { gains[i], ++counter + (std::uint32_t) windowSize };

        if (oldest.value >= newest.value)
        {
            ring[tail = head] = oldest = newest;
            continue;
        }

        // The head is below the newest gain, so the search ends there at the latest.
        while (ring[tail].value >= newest.value)
            tail = before (tail);

        ring[tail = after (tail)] = newest;

        if (oldest.expiry == counter)
            oldest = ring[head = after (head)];

        gains[i] = oldest.value;
    }

    state.head = head;
    state.tail = tail;
    state.counter = counter;
}

void LookAheadProcessor::smooth (ChannelState& state, float* gains, int numSamples) const
{
    const auto approach = [this] (float value, float target)
    { return value + (target - value) * (value > target ? attack : release); };

    auto stage1 = state.stage1;
    auto stage2 = state.stage2;

    for (int i = 0; i < numSamples; ++i)
    {
        // The first stage falls two steps per sample and rises at once.
        const auto minimum = gains[i];
        stage1 = stage1 > minimum ? approach (approach (stage1, minimum), minimum) : minimum;
        stage2 = approach (stage2, stage1);
        gains[i] = stage2;
    }

    state.stage1 = stage1;
    state.stage2 = stage2;
}

void LookAheadProcessor::DelayLine::process (float* data, int numSamples)
{
    const auto length = (int) buffer.size();

    for (int done = 0; done < numSamples;)
    {
        if (position >= length)
            position = 0;

        const auto run = std::min (numSamples - done, length - position);
        std::swap_ranges (data + done, data + done + run, buffer.data() + position);
        position += run;
        done += run;
    }
}
