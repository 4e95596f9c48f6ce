// The stages that shape the output once the gains are known. The saturator and the high-cut run in every block, heard
// or not, so that their states are current when they come back in.

#include "dsp/Laws.h"
#include "processor/ZibiloAudioProcessor.h"

namespace
{
using Vector = juce::FloatVectorOperations;

/** The output gain, which the bypass fades out on the dB scale. */
float outputGain (float outputDb, float fade)
{
    return std::pow (10.0f, (1.0f - fade) * outputDb * 0.05f);
}
} // namespace

void ZibiloAudioProcessor::applySaturation (const BlockContext& block)
{
    if (! block.filterSatOn)
        return saturate (block, signalRows);

    for (std::size_t channel = 0; channel < signalRows.size(); ++channel)
        Vector::subtract (signalRows[channel], bandRows[channel], block.rowLength);

    saturate (block, bandRows);

    for (std::size_t channel = 0; channel < signalRows.size(); ++channel)
        Vector::add (signalRows[channel], bandRows[channel], block.rowLength);
}

void ZibiloAudioProcessor::saturate (const BlockContext& block, const std::vector<float*>& rows)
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
        return saturator.processBlock (rows.data(), block.rowLength);
    }

    for (int i = 0; i < block.rowLength; ++i)
    {
        stepSettings();

        for (std::size_t channel = 0; channel < rows.size(); ++channel)
            saturator.process (rows[channel][i], (int) channel);
    }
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
    {
        Vector::multiply (gains, mix, block.rowLength);
        Vector::add (gains, 1.0f - mix, block.rowLength);
    }
}

void ZibiloAudioProcessor::applyHicut (const BlockContext& block)
{
    const auto isAudible = block.auditionMode != AuditionMode::difference;
    const auto isRamped =
        (isAnySmoothing (Slot::hicut) && isAudible) || ! bypassFade.isSteady() || isAnySmoothing (Slot::mix);

    smoothers[Slot::mix].rewind();
    bypassFade.rewind();

    const auto run = isRamped ? 1 : block.rowLength;

    for (int start = 0; start < block.rowLength; start += run)
    {
        const auto hicut = smoothers[Slot::hicut].next();
        const auto mix = smoothers[Slot::mix].next() * (1.0f - bypassFade.advance());

        // The top setting takes the filter out.
        const auto amount = isAudible && hicut < 1.0f ? mix : 0.0f;
        hicutFilter.setCutoffFrequency (limitCutoffHz (hicutLaw.toHz (hicut), oversampledRate));

        for (int i = start; i < start + run; ++i)
        {
            for (std::size_t channel = 0; channel < signalRows.size(); ++channel)
            {
                auto& sample = signalRows[channel][i];
                sample += (hicutFilter.processSample ((int) channel, sample) - sample) * amount;
            }
        }
    }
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
