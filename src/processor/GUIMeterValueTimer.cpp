#include "processor/GUIMeterValueTimer.h"

#include <algorithm>
#include <cmath>

GUIMeterValueTimer::GUIMeterValueTimer (Mode modeToUse)
    : mode (modeToUse), resetValue (mode == Mode::peak ? 0.0f : 1.0e10f)
{}

void GUIMeterValueTimer::prepareToPlay (double sampleRate, int blockSize, int newNumChannels, double framesPerSecond)
{
    const std::scoped_lock guard (lock);

    samplesPerFrame = std::max (1, (int) (sampleRate / framesPerSecond));
    ringFrames = (std::size_t) std::ceil ((float) blockSize / (float) samplesPerFrame) + 1;
    numChannels = (std::size_t) newNumChannels;

    reset();
    frames.assign (ringFrames, accumulators);
}

void GUIMeterValueTimer::requestReset()
{
    const std::scoped_lock guard (lock);
    resetRequested = true;
}

void GUIMeterValueTimer::reset()
{
    accumulators.assign (numChannels, resetValue);
    readIndex = writeIndex = pendingFrames = 0;
    frameSampleCount = 0;
}

void GUIMeterValueTimer::readBlock (const float* const* channelData, int numSamples, int step)
{
    const std::scoped_lock guard (lock);

    if (frames.empty())
        return;

    const auto numPositions = (numSamples + step - 1) / step;

    for (int position = 0; position < numPositions;)
    {
        // An overdue frame closes at the first position after a read has made room.
        const auto hasRoom = pendingFrames < ringFrames;
        const auto remaining = numPositions - position;
        const auto run = hasRoom ? std::clamp (samplesPerFrame - frameSampleCount, 1, remaining) : remaining;

        fold (channelData, position, run, step);
        position += run;
        frameSampleCount = std::min (frameSampleCount + run, samplesPerFrame);

        if (hasRoom && frameSampleCount == samplesPerFrame)
            closeFrame();
    }
}

void GUIMeterValueTimer::fold (const float* const* channelData, int firstPosition, int numPositions, int step)
{
    for (std::size_t channel = 0; channel < numChannels; ++channel)
    {
        const auto* samples = channelData[channel] + firstPosition * step;
        auto kept = accumulators[channel];

        // With the kept value first, std::max and std::min pass over a sample that is not a number.
        for (int i = 0; i < numPositions; ++i)
        {
            const auto magnitude = std::abs (samples[i * step]);
            kept = mode == Mode::peak ? std::max (kept, magnitude) : std::min (kept, magnitude);
        }

        accumulators[channel] = kept;
    }
}

void GUIMeterValueTimer::closeFrame()
{
    std::ranges::copy (accumulators, frames[writeIndex].begin());
    std::ranges::fill (accumulators, resetValue);

    writeIndex = (writeIndex + 1) % ringFrames;
    ++pendingFrames;
    frameSampleCount = 0;
}

void GUIMeterValueTimer::readFrame (std::vector<float>& out)
{
    const std::scoped_lock guard (lock);
    out.clear();

    if (resetRequested)
    {
        resetRequested = false;
        reset();
    }

    if (pendingFrames > 0)
    {
        out = frames[readIndex];

        if (mode == Mode::peak)
            std::ranges::replace_if (
                out, [] (float value) { return std::isinf (value); }, resetValue);

        readIndex = (readIndex + 1) % ringFrames;
        --pendingFrames;
        emptyReads = 0;
    }
    else if (emptyReads >= ringFrames)
    {
        out.assign (numChannels, resetValue);
    }
    else
    {
        ++emptyReads;
    }
}
