#include "processor/GUIMeterValueTimer.h"

#include "dsp/Lanes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace
{
using Mode = GUIMeterValueTimer::Mode;

/** A frame's value does not depend on the order in which its magnitudes are compared: they are never -0, and those
    that are not numbers are passed over. So the magnitudes can be folded in several runs side by side, and each run
    in lanes.
*/
template <Mode foldMode, int fixedStep>
float foldMagnitudes (float kept, const float* samples, int numPositions, int givenStep)
{
    // A step known at compile time lets the lanes be loaded in one go.
    const auto step = fixedStep > 0 ? fixedStep : givenStep;

    // With the kept value first, std::max and std::min pass over a magnitude that is not a number.
    const auto keep = [] (float value, float magnitude)
    { return foldMode == Mode::peak ? std::max (value, magnitude) : std::min (value, magnitude); };

    constexpr auto numRuns = 4;
    constexpr auto numLanes = (int) Lanes::size();
    constexpr auto positionsPerStep = numRuns * numLanes;

    int position = 0;

    if (numPositions >= positionsPerStep)
    {
        // What a magnitude that is not a number becomes, so that no lane has to compare with one.
        const Lanes changesNothing (foldMode == Mode::peak ? 0.0f : std::numeric_limits<float>::infinity());

        // Lanes::abs subtracts twice a negative value, which makes an infinity not a number.
        const auto allButSign = Lanes::vMaskType::expand (0x7fffffffu);

        std::array<Lanes, numRuns> runs;
        runs.fill (Lanes (kept));

        for (; position + positionsPerStep <= numPositions; position += positionsPerStep)
        {
            for (int run = 0; run < numRuns; ++run)
            {
                alignas (Lanes) float magnitudes[numLanes];

                for (int lane = 0; lane < numLanes; ++lane)
                    magnitudes[lane] = samples[(position + run * numLanes + lane) * step];

                auto lanes = Lanes::fromRawArray (magnitudes) & allButSign;
                const auto isNumber = Lanes::equal (lanes, lanes);
                lanes = (lanes & isNumber) + (changesNothing & ~isNumber);

                auto& runKept = runs[(std::size_t) run];
                runKept = foldMode == Mode::peak ? Lanes::max (runKept, lanes) : Lanes::min (runKept, lanes);
            }
        }

        for (const auto& runKept : runs)
            for (std::size_t lane = 0; lane < Lanes::size(); ++lane)
                kept = keep (kept, runKept.get (lane));
    }

    for (; position < numPositions; ++position)
        kept = keep (kept, std::abs (samples[position * step]));

    return kept;
}

template <Mode foldMode>
float foldMagnitudes (float kept, const float* samples, int numPositions, int step)
{
    return step == 1 ? foldMagnitudes<foldMode, 1> (kept, samples, numPositions, step)
                     : foldMagnitudes<foldMode, 0> (kept, samples, numPositions, step);
}
} // namespace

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
        auto& kept = accumulators[channel];

        if (mode == Mode::peak)
            kept = foldMagnitudes<Mode::peak> (kept, samples, numPositions, step);
        else
            kept = foldMagnitudes<Mode::minimum> (kept, samples, numPositions, step);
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
