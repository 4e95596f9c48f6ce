// The stages that shape the output once the gains are known. The saturator and the high-cut run in every block, heard
// or not (unheard, over the end of the block that their states depend on), so that their states are current when they
// come back in.

#include "dsp/Forgetting.h"
#include "dsp/Laws.h"
#include "processor/ZibiloAudioProcessor.h"

#include <bit>
#include <limits>
#include <span>

namespace
{
using Vector = juce::FloatVectorOperations;

/** Whether a row holds a -0, which a blend of nothing would make +0. */
bool holdsNegativeZero (const float* row, int numSamples)
{
    // Counted rather than searched for, so that the loop vectorises.
    auto count = 0;

    for (int i = 0; i < numSamples; ++i)
        count += std::bit_cast<std::uint32_t> (row[i]) == std::bit_cast<std::uint32_t> (-0.0f) ? 1 : 0;

    return count > 0;
}

/** The samples at the end of a block that a first-order low-pass's state depends on, to within rounding. Its
    recursion, s = (1 - 2G) s + 2G x with G = g / (1 + g), shrinks a difference in its state by |1 - g| / (1 + g)
    per sample. With the cutoff held below half the rate, g stays below tan (0.4999 pi) < 2^12 and the state below
    g times the largest input, which is below 2^(exponent + 1); so two states differ by less than 2^(exponent + 14).
    The tail shrinks that out of reach.
*/
int lowPassSamplesToForget (float cutoffHz, double sampleRate, int largestInputExponent)
{
    constexpr auto stateBoundHalvings = 13;
    const auto g = std::tan (juce::MathConstants<double>::pi * cutoffHz / sampleRate);
    const auto shrink = std::abs ((1.0 - g) / (1.0 + g));
    const auto halvings = largestInputExponent + 1 + stateBoundHalvings - forgottenBelowExponent;

    if (shrink == 0.0)
        return 1;

    const auto samples = std::ceil (std::max (0, halvings) / -std::log2 (shrink));
    return samples < (double) std::numeric_limits<int>::max() ? (int) samples : std::numeric_limits<int>::max();
}

/** The output gain, which the bypass fades out on the dB scale. */
float outputGain (float outputDb, float fade)
{
    return std::pow (10.0f, (1.0f - fade) * outputDb * 0.05f);
}
} // namespace

void ZibiloAudioProcessor::applySaturation (const BlockContext& block)
{
    if (! block.filterSatOn)
    {
        saturationLeftAudioAlone = saturate (block, signalRows);
        return;
    }

    // Taking the band out and adding it back can round, and a value that rounds to nothing becomes a -0.
    saturationLeftAudioAlone = false;

    for (std::size_t channel = 0; channel < signalRows.size(); ++channel)
        Vector::subtract (signalRows[channel], bandRows[channel], block.rowLength);

    saturate (block, bandRows);

    for (std::size_t channel = 0; channel < signalRows.size(); ++channel)
        Vector::add (signalRows[channel], bandRows[channel], block.rowLength);
}

/** Says whether it left the audio as it was. */
bool ZibiloAudioProcessor::saturate (const BlockContext& block, const std::vector<float*>& rows)
{
    const auto isAudible = block.auditionMode != AuditionMode::difference;
    const auto isRamped = isAnySmoothing (Slot::saturation, Slot::mix) || (isAudible && ! bypassFade.isSteady());

    const auto stepSettings = [&]
    {
        const auto saturation = smoothers[Slot::saturation].next();
        const auto mix = smoothers[Slot::mix].next() * (1.0f - bypassFade.advance());

        // A mix of 0 leaves the audio as it is.
        saturator.setSaturation (saturation);
        saturator.setMix (isAudible && saturation > 0.0f ? mix : 0.0f);
    };

    bypassFade.rewind();

    if (! isRamped)
    {
        stepSettings();
        saturator.processBlock (rows.data(), block.rowLength);
        return ! (saturator.getMix() > 0.0f);
    }

    for (int i = 0; i < block.rowLength; ++i)
    {
        stepSettings();

        for (std::size_t channel = 0; channel < rows.size(); ++channel)
            saturator.process (rows[channel][i], (int) channel);
    }

    return false;
}

/** Pulls the gains towards 1. There is no dry path to blend in: less processing is the dry signal. */
void ZibiloAudioProcessor::applyMix (const BlockContext& block)
{
    auto& mixRamp = smoothers[Slot::mix];
    mixRamp.rewind();

    if (mixRamp.isSmoothing())
    {
        for (int i = 0; i < block.rowLength; ++i)
        {
            const auto dry = 1.0f - mixRamp.next();

            for (auto* gains : gainRows)
                gains[i] += (1.0f - gains[i]) * dry;
        }

        return;
    }

    const auto mix = mixRamp.next();

    for (auto* gains : gainRows)
        for (auto& gain : std::span (gains, (std::size_t) block.rowLength))
            gain = gain * mix + (1.0f - mix);
}

void ZibiloAudioProcessor::applyHicut (const BlockContext& block)
{
    const auto isAudible = block.auditionMode != AuditionMode::difference;
    const auto isRamped =
        (isAnySmoothing (Slot::hicut) && isAudible) || ! bypassFade.isSteady() || isAnySmoothing (Slot::mix);

    smoothers[Slot::mix].rewind();
    bypassFade.rewind();

    for (const auto* row : signalRows)
    {
        const auto range = Vector::findMinAndMax (row, block.rowLength);
        largestHicutInput = std::max ({ largestHicutInput, -range.getStart(), range.getEnd() });
    }

    const auto run = isRamped ? 1 : block.rowLength;

    for (int start = 0; start < block.rowLength; start += run)
    {
        const auto hicut = smoothers[Slot::hicut].next();
        const auto mix = smoothers[Slot::mix].next() * (1.0f - bypassFade.advance());

        // The top setting takes the filter out.
        const auto amount = isAudible && hicut < 1.0f ? mix : 0.0f;
        const auto cutoffHz = limitCutoffHz (hicutLaw.toHz (hicut), oversampledRate);
        hicutFilter.setCutoffFrequency (cutoffHz);

        const auto isUnheard = ! isRamped && ! (amount > 0.0f);
        const auto first =
            isUnheard && hasOnlyTheHostsZeros (block) ? findFirstHicutSampleNeeded (block, cutoffHz) : start;

        hicutFilter.blend (signalRows.data(), first, start + run, amount);
    }
}

/** Whether a -0 can reach the high-cut only from the host's own input: at 1X, without mid/side, and with the
    saturator leaving the audio alone, nothing on the way rounds a value to nothing.
*/
bool ZibiloAudioProcessor::hasOnlyTheHostsZeros (const BlockContext& block) const
{
    return block.factor == 1 && ! block.msActive && saturationLeftAudioAlone;
}

/** Unheard, the filter only has to end the block where it would have, and the samples before its tail stay as they
    are: a blend of nothing changes none but a -0, which it turns into +0 where the filter's output is not negative.
    So where a -0 comes, the filter runs over the whole block. Its output there is a zero, or near enough, whose sign
    only a state that has run over every sample gets right. After a tail, a -0 that the host sends could come out as
    +0 or the other way round; the chain makes none of its own where the tail runs.
*/
int ZibiloAudioProcessor::findFirstHicutSampleNeeded (const BlockContext& block, float cutoffHz)
{
    // While the state has only ever been 0 there is no tail. It stays the same while the rate, the cutoff and the
    // input's order of magnitude do.
    auto tailLength = 0;

    if (largestHicutInput > 0.0f)
    {
        const auto exponent = std::ilogb (largestHicutInput);

        if (oversampledRate != hicutTail.sampleRate || cutoffHz != hicutTail.cutoffHz
            || exponent != hicutTail.largestInputExponent)
            hicutTail = { oversampledRate, cutoffHz, exponent,
                          lowPassSamplesToForget (cutoffHz, oversampledRate, exponent) };

        tailLength = hicutTail.numSamples;
    }

    const auto first = std::max (0, block.rowLength - tailLength);

    for (const auto* row : signalRows)
        if (holdsNegativeZero (row, first))
            return 0;

    return first;
}

void ZibiloAudioProcessor::applyBypass (const BlockContext& block)
{
    if (! bypassFade.isSteady())
    {
        bypassFade.rewind();

        for (int i = 0; i < block.rowLength; ++i)
        {
            const auto fade = bypassFade.advance();

            for (auto* gains : gainRows)
                gains[i] += (1.0f - gains[i]) * fade;
        }
    }
    else if (bypassFade.getTarget() == 1.0f)
    {
        for (auto* gains : gainRows)
            Vector::fill (gains, 1.0f, block.rowLength);
    }
}

/** The last stage to run the fade, which the next block continues from here. */
void ZibiloAudioProcessor::applyOutputGain (const BlockContext& block)
{
    auto& outputRamp = smoothers[Slot::output];

    if (! outputRamp.isSmoothing() && bypassFade.isSteady())
        return block.buffer.applyGain (outputGain (outputRamp.next(), bypassFade.getTarget()));

    auto* const* channels = block.buffer.getArrayOfWritePointers();
    bypassFade.rewind();

    for (int i = 0; i < block.buffer.getNumSamples(); ++i)
    {
        auto fade = 0.0f;

        for (int step = 0; step < block.factor; ++step)
            fade = bypassFade.advance();

        const auto gain = outputGain (outputRamp.next(), fade);

        for (int channel = 0; channel < numChannels; ++channel)
            channels[channel][i] *= gain;
    }
}
