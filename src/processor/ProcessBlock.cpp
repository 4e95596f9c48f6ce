// The way of one block. A stage whose settings can move has a ramped form, which takes them anew for every sample, and
// a steady form, which takes them once. For the same settings the two agree to within rounding, not always to the
// bit: the link and the mix are written one way in each form, a weighted sum when steady and a step towards the target
// when ramped, and the results differ by one or two units in the last place in about a third of the gains that the
// link moves and a sixth of those that the mix does. The sound keeps both forms as they are.

#include "processor/ZibiloAudioProcessor.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>

namespace
{
using Vector = juce::FloatVectorOperations;

/** Silences every sample whose magnitude is above the given one or that is not a number. */
void silenceAbove (juce::AudioBuffer<float>& buffer, float largestSample)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (auto& sample : std::span (buffer.getWritePointer (channel), (std::size_t) buffer.getNumSamples()))
            sample = std::abs (sample) <= largestSample ? sample : 0.0f;
}

/** Silences what is not audio. One NaN or infinity would stay in every recursive filter for good, and so would a
    number large enough to overflow there. It is silenced in every block, processed or not, so that none reaches
    the host's output either.
*/
void silenceInvalidSamples (juce::AudioBuffer<float>& buffer)
{
    constexpr auto largestSample = 1.0e20f; // 400 dB above full scale
    silenceAbove (buffer, largestSample);
}

/** What the host hears is finite, whatever happens on the way. Nothing in the chain overflows for the samples that it
    lets in, so a sample that is not finite here is a fault, and a debug build stops at it.
*/
void silenceNonFiniteOutput (juce::AudioBuffer<float>& buffer)
{
#if JUCE_DEBUG
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (const auto sample : std::span (buffer.getReadPointer (channel), (std::size_t) buffer.getNumSamples()))
            jassert (std::isfinite (sample));
#endif

    silenceAbove (buffer, std::numeric_limits<float>::max());
}

/** A steady link of one or two channels in one pass: the smallest gain, from 1 down, and each gain moved towards it by
    the share given, g (1 - link) + smallest link.
*/
template <std::size_t numRows>
void pullTowardsSmallest (float* const* rows, int numSamples, float link)
{
    std::array<float*, numRows> gains;
    std::copy_n (rows, numRows, gains.begin());

    for (int i = 0; i < numSamples; ++i)
    {
        auto smallest = 1.0f;

        // The order of the vector minimum that this pass stands in for, which keeps the same one of two equal gains.
        for (const auto* row : gains)
            smallest = smallest < row[i] ? smallest : row[i];

        for (auto* row : gains)
            row[i] = row[i] * (1.0f - link) + smallest * link;
    }
}
} // namespace

void ZibiloAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, false);
}

/** The chain runs on unheard, so that its delays, filters and detectors are current when the bypass ends. */
void ZibiloAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, true);
}

void ZibiloAudioProcessor::process (juce::AudioBuffer<float>& buffer, bool hostBypassed)
{
    silenceInvalidSamples (buffer);
    const std::unique_lock lock (processingLock, std::try_to_lock);

    if (! lock.owns_lock() || ! isPrepared || buffer.getNumSamples() == 0)
        return;

    const juce::ScopedNoDenormals noDenormals;

    if (getChoiceIndex (parameter (Slot::oversample)) != oversamplingOrder)
        prepareToPlay (hostRate, hostBlockSize);

    if (! isPrepared || buffer.getNumChannels() < numChannels)
        return;

    for (int start = 0; start < buffer.getNumSamples(); start += hostBlockSize)
    {
        const auto length = std::min (hostBlockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), numChannels, start, length);
        bypassDelay.remember (part);

        const auto block = beginBlock (part);
        deEss (block);

        if (hostBypassed)
            bypassDelay.playDelayed (part, latencyInSamples (oversamplingOrder, block.lookaheadOn));
        else
            silenceNonFiniteOutput (part);
    }

    updateLatency();
}

ZibiloAudioProcessor::BlockContext ZibiloAudioProcessor::beginBlock (juce::AudioBuffer<float>& buffer)
{
    const BlockContext block { .buffer = buffer,
                               .factor = 1 << oversamplingOrder,
                               .rowLength = buffer.getNumSamples() << oversamplingOrder,
                               .auditionMode = (AuditionMode) getChoiceIndex (parameter (Slot::audition)),
                               .msActive = numChannels == 2 && isOn (Slot::msencode),
                               .lookaheadOn = isOn (Slot::lookahead),
                               .filterSatOn = isOn (Slot::filterSat) };

    for (std::size_t slot = 0; slot < Slot::count; ++slot)
    {
        // The output gain alone runs at the host's rate.
        smoothers[slot].setTarget (parameterList[slot]->getValue(),
                                   slot == Slot::output ? buffer.getNumSamples() : block.rowLength);
        smoothers[slot].rewind();
    }

    // The fade sees only the ramp's first step, so the switch reaches it one block late.
    bypassFade.beginBlock (smoothers[Slot::bypass].next() >= 0.5f);
    return block;
}

void ZibiloAudioProcessor::deEss (const BlockContext& block)
{
    if (block.msActive)
        msConverter.encode (block.buffer);

    upsample (block);
    inputMeter.readBlock (signalRows.data(), block.rowLength, block.factor);

    isolateBand (block);
    computeGains (block);
    detectorMeter.readBlock (&detectorLevelRow, block.rowLength, block.factor);
    applyLookahead (block);
    linkChannels (block);

    applySaturation (block);
    applyMix (block);
    applyHicut (block);
    applyBypass (block);
    gainReductionMeter.readBlock (gainRows.data(), block.rowLength, block.factor);

    applyGains (block);
    downsample (block);

    // An audition stays encoded: mid on the left, side on the right.
    if (block.msActive && block.auditionMode == AuditionMode::off)
        msConverter.decode (block.buffer);

    applyOutputGain (block);
}

void ZibiloAudioProcessor::upsample (const BlockContext& block)
{
    juce::dsp::AudioBlock<float> signal (block.buffer);

    if (block.factor > 1)
        signal = oversampler->processSamplesUp (signal);

    for (std::size_t channel = 0; channel < signalRows.size(); ++channel)
        signalRows[channel] = signal.getChannelPointer (channel);
}

void ZibiloAudioProcessor::isolateBand (const BlockContext& block)
{
    for (std::size_t channel = 0; channel < bandRows.size(); ++channel)
        Vector::copy (bandRows[channel], signalRows[channel], block.rowLength);

    sideChainFilter->processBlock (bandRows.data(), block.rowLength, smoothers[Slot::freqLo], smoothers[Slot::freqHi]);
}

void ZibiloAudioProcessor::computeGains (const BlockContext& block)
{
    const auto isRamped = isAnySmoothing (Slot::knee, Slot::ratio, Slot::thresh, Slot::atk, Slot::rel);
    const auto run = isRamped ? 1 : block.rowLength;

    Vector::clear (detectorLevelRow, block.rowLength);

    // The layouts that the processor accepts have one or two channels.
    constexpr std::size_t mostChannels = 2;
    jassert (gainComputers.size() <= mostChannels);

    std::array<const float*, mostChannels> bands;
    std::array<float*, mostChannels> gains;

    for (int start = 0; start < block.rowLength; start += run)
    {
        stepGainSettings();

        for (std::size_t channel = 0; channel < gainComputers.size(); ++channel)
        {
            bands[channel] = bandRows[channel] + start;
            gains[channel] = gainRows[channel] + start;
        }

        DynamicsProcessor::computeGains (gainComputers, bands.data(), gains.data(), detectorLevelRow + start, run);
    }
}

/** Moves every gain computer's settings one step along their ramps. */
void ZibiloAudioProcessor::stepGainSettings()
{
    auto settings = gainComputers.front().getSettings();
    settings.ratio = smoothers[Slot::ratio].next();
    settings.thresholdDb = smoothers[Slot::thresh].next();
    settings.kneeWidthDb = smoothers[Slot::knee].next();
    settings.attackMs = smoothers[Slot::atk].next();
    settings.releaseMs = smoothers[Slot::rel].next();

    for (auto& computer : gainComputers)
        computer.setSettings (settings);
}

/** The band rows are not delayed with the signal, and saved projects rely on that sound. */
void ZibiloAudioProcessor::applyLookahead (const BlockContext& block)
{
    const auto wasOn = std::exchange (lookAhead.lookaheadWasOn, block.lookaheadOn);

    if (! block.lookaheadOn)
        return;

    if (! wasOn)
        lookAhead.reset();

    lookAhead.processGains (gainRows.data(), block.rowLength);

    for (std::size_t channel = 0; channel < signalRows.size(); ++channel)
        lookAhead.delayAudio (signalRows[channel], (int) channel, block.rowLength);
}

/** Pulls each channel's gain towards the smallest gain of all channels. */
void ZibiloAudioProcessor::linkChannels (const BlockContext& block)
{
    if (! isAnySmoothing (Slot::stereolink))
    {
        const auto link = smoothers[Slot::stereolink].next();
        jassert (gainRows.size() == 1 || gainRows.size() == 2);

        if (gainRows.size() == 2)
            pullTowardsSmallest<2> (gainRows.data(), block.rowLength, link);
        else
            pullTowardsSmallest<1> (gainRows.data(), block.rowLength, link);

        return;
    }

    Vector::fill (minGainRow, 1.0f, block.rowLength);

    for (const auto* gains : gainRows)
        Vector::min (minGainRow, minGainRow, gains, block.rowLength);

    for (int i = 0; i < block.rowLength; ++i)
    {
        const auto link = smoothers[Slot::stereolink].next();

        for (auto* gains : gainRows)
            gains[i] += (minGainRow[i] - gains[i]) * link;
    }
}

void ZibiloAudioProcessor::applyGains (const BlockContext& block)
{
    for (std::size_t channel = 0; channel < signalRows.size(); ++channel)
    {
        auto* signal = signalRows[channel];
        auto* gains = gainRows[channel];

        switch (block.auditionMode)
        {
            case AuditionMode::off: Vector::multiply (signal, gains, block.rowLength); break;
            case AuditionMode::filter: Vector::copy (signal, bandRows[channel], block.rowLength); break;

            case AuditionMode::difference:
                for (int i = 0; i < block.rowLength; ++i)
                    signal[i] *= 1.0f - gains[i];

                break;
        }
    }
}

void ZibiloAudioProcessor::downsample (const BlockContext& block)
{
    if (block.factor == 1)
        return;

    juce::dsp::AudioBlock<float> output (block.buffer);
    oversampler->processSamplesDown (output);
}
