#include "dsp/LookAheadProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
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

    scratch.resize ((std::size_t) (newNumChannels * newBlockSize));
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
    processSideBySide<1> (&gains, channel, numSamples);
}

void LookAheadProcessor::processGains (float* const* gains, int numSamples)
{
    if (numChannels == 2)
        return processSideBySide<2> (gains, 0, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        processGains (gains[channel], channel, numSamples);
}

template <std::size_t numChannelsSideBySide>
void LookAheadProcessor::processSideBySide (float* const* gains, int firstChannel, int numSamples)
{
    std::array<ChannelState*, numChannelsSideBySide> states;
    std::array<float*, numChannelsSideBySide> delayedGains;

    for (std::size_t channel = 0; channel < numChannelsSideBySide; ++channel)
    {
        states[channel] = &channelStates[(std::size_t) firstChannel + channel];
        delayedGains[channel] = scratch.data() + channel * (std::size_t) blockSize;
        auto& state = *states[channel];

        std::copy_n (gains[channel], numSamples, delayedGains[channel]);
        state.gainDelay.process (delayedGains[channel], numSamples);
        takeWindowedMinimum (state, gains[channel], numSamples);
    }

    smooth<numChannelsSideBySide> (states.data(), gains, numSamples);

    for (std::size_t channel = 0; channel < numChannelsSideBySide; ++channel)
        juce::FloatVectorOperations::min (gains[channel], gains[channel], delayedGains[channel], numSamples);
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

template <std::size_t numChannelsSideBySide>
void LookAheadProcessor::smooth (ChannelState* const* states, float* const* gains, int numSamples) const
{
    const auto approach = [this] (float value, float target)
    { return value + (target - value) * (value > target ? attack : release); };

    std::array<float, numChannelsSideBySide> stage1, stage2;

    for (std::size_t channel = 0; channel < numChannelsSideBySide; ++channel)
    {
        stage1[channel] = states[channel]->stage1;
        stage2[channel] = states[channel]->stage2;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        for (std::size_t channel = 0; channel < numChannelsSideBySide; ++channel)
        {
            // The first stage falls two steps per sample and rises at once.
            auto& first = stage1[channel];
            const auto minimum = gains[channel][i];
            first = first > minimum ? approach (approach (first, minimum), minimum) : minimum;
            stage2[channel] = approach (stage2[channel], first);
            gains[channel][i] = stage2[channel];
        }
    }

    for (std::size_t channel = 0; channel < numChannelsSideBySide; ++channel)
    {
        states[channel]->stage1 = stage1[channel];
        states[channel]->stage2 = stage2[channel];
    }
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
