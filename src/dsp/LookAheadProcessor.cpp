#include "dsp/LookAheadProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#define ZIBILO_MINIMA_IN_VECTORS 1
#else
#define ZIBILO_MINIMA_IN_VECTORS 0
#endif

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

/** Of two gains, the later one unless the earlier is less. On equal values (+0 and -0 among them) the later one is the
    minimum, so a window's minimum is always its latest sample of the lowest value. Written this way round, the
    choice is a single min instruction.
*/
float minimumOf (float earlier, float later)
{
    return earlier < later ? earlier : later;
}

#if ZIBILO_MINIMA_IN_VECTORS
// Four gains at a time, each lane's minimum found in two steps of shifted minima. The earlier of two operands is always
// the first, as in minimumOf(), so the same gain is chosen as one at a time.
__m128 runningMinimaOfFour (__m128 x, __m128 carried)
{
    x = _mm_min_ps (_mm_shuffle_ps (x, x, _MM_SHUFFLE (2, 1, 0, 0)), x);
    x = _mm_min_ps (_mm_shuffle_ps (x, x, _MM_SHUFFLE (1, 0, 0, 0)), x);
    return _mm_min_ps (carried, x);
}

__m128 suffixMinimaOfFour (__m128 x, __m128 carried)
{
    x = _mm_min_ps (x, _mm_shuffle_ps (x, x, _MM_SHUFFLE (3, 3, 2, 1)));
    x = _mm_min_ps (x, _mm_shuffle_ps (x, x, _MM_SHUFFLE (3, 3, 3, 2)));
    return _mm_min_ps (x, carried);
}
#endif

/** Keeps the gains in the segment, and turns each into the smaller of the running minimum up to it and the previous
    segment's minimum after it. Returns the running minimum at the end.
*/
float takeRunningMinima (float* gains, float* segment, const float* previous, std::size_t numSamples, float running)
{
    std::size_t i = 0;

#if ZIBILO_MINIMA_IN_VECTORS
    for (auto carried = _mm_set1_ps (running); i + 4 <= numSamples; i += 4)
    {
        const auto x = _mm_loadu_ps (gains + i);
        _mm_storeu_ps (segment + i, x);
        carried = runningMinimaOfFour (x, carried);
        _mm_storeu_ps (gains + i, _mm_min_ps (_mm_loadu_ps (previous + i), carried));
        carried = _mm_shuffle_ps (carried, carried, _MM_SHUFFLE (3, 3, 3, 3));
        running = _mm_cvtss_f32 (carried);
    }
#endif

    for (; i < numSamples; ++i)
    {
        segment[i] = gains[i];
        running = minimumOf (running, gains[i]);
        gains[i] = minimumOf (previous[i], running);
    }

    return running;
}

/** For each gain of a segment, the minimum from it to the segment's end. */
void takeSuffixMinima (const float* segment, float* minima, std::size_t numSamples)
{
    auto i = numSamples;
    auto minimum = std::numeric_limits<float>::infinity();

#if ZIBILO_MINIMA_IN_VECTORS
    for (auto carried = _mm_set1_ps (minimum); i >= 4; i -= 4)
    {
        carried = suffixMinimaOfFour (_mm_loadu_ps (segment + i - 4), carried);
        _mm_storeu_ps (minima + i - 4, carried);
        carried = _mm_shuffle_ps (carried, carried, _MM_SHUFFLE (0, 0, 0, 0));
        minimum = _mm_cvtss_f32 (carried);
    }
#endif

    while (i-- > 0)
        minima[i] = minimum = minimumOf (segment[i], minimum);
}
} // namespace

void LookAheadProcessor::prepare (double newSampleRate, int newNumChannels, int newBlockSize)
{
    if (newSampleRate == sampleRate && newNumChannels == numChannels && newBlockSize == blockSize)
        return;

    const auto samplesPerMs = (float) (newSampleRate / 1000.0);
    windowSize = windowSizeAt (newSampleRate);
    attack = coefficientFor (attackMs * samplesPerMs);
    release = coefficientFor (releaseMs * samplesPerMs);

    scratch.resize ((std::size_t) (newNumChannels * newBlockSize));
    channelStates.resize ((std::size_t) newNumChannels);

    for (auto& state : channelStates)
        state.minimum.prepare (windowSize);

    reset();

    sampleRate = newSampleRate;
    numChannels = newNumChannels;
    blockSize = newBlockSize;
}

int LookAheadProcessor::windowSizeAt (double sampleRate)
{
    return (int) std::ceil (windowMs * (float) (sampleRate / 1000.0));
}

void LookAheadProcessor::reset()
{
    // Outside prepare() the sizes stay as they are, so nothing here allocates.
    for (auto& state : channelStates)
    {
        state.minimum.reset();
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
        state.minimum.process (gains[channel], (std::size_t) numSamples);
    }

    smooth<numChannelsSideBySide> (states.data(), gains, numSamples);

    for (std::size_t channel = 0; channel < numChannelsSideBySide; ++channel)
        juce::FloatVectorOperations::min (gains[channel], gains[channel], delayedGains[channel], numSamples);
}

void LookAheadProcessor::delayAudio (float* audio, int channel, int numSamples)
{
    channelStates[(std::size_t) channel].audioDelay.process (audio, numSamples);
}

void LookAheadProcessor::WindowedMinimum::prepare (int newWindowSize)
{
    segment.resize ((std::size_t) newWindowSize);
    suffixMinima.resize ((std::size_t) newWindowSize + 1);
    reset();
}

void LookAheadProcessor::WindowedMinimum::reset()
{
    // Before the first segment there are no gains, and +inf stands for them: it is never the smaller of two.
    std::ranges::fill (suffixMinima, std::numeric_limits<float>::infinity());
    phase = 0;
}

void LookAheadProcessor::WindowedMinimum::process (float* gains, std::size_t numSamples)
{
    const auto width = segment.size();

    for (std::size_t done = 0; done < numSamples;)
    {
        const auto start = phase;
        const auto run = std::min (numSamples - done, width - start);
        auto* const part = gains + done;

        // The window of the sample at phase p holds the previous segment from p + 1 on; at the segment's last
        // sample it holds none of it, and the suffix minima end in +inf for that.
        runningMinimum = takeRunningMinima (part, segment.data() + start, suffixMinima.data() + start + 1, run,
                                            start == 0 ? std::numeric_limits<float>::infinity() : runningMinimum);
        phase = start + run;
        done += run;

        if (phase == width)
        {
            takeSuffixMinima (segment.data(), suffixMinima.data(), width);
            phase = 0;
        }
    }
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
