/*
 * Compares the filter's blended output with JUCE's first-order low-pass, bit for bit, for one, two
 * and three channels. Both filters go through the same runs of cutoff and amount without a reset
 * between them, so each run starts from the state that the one before it left.
 */
#include "dsp/HicutFilter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <bit>

TEST (HicutFilter, BlendsInJucesFirstOrderLowPassBitForBitOnEveryChannelCount)
{
    // Noise with runs of -0 and +0, through cutoffs that change between and within rows, blended by amounts of nothing,
    // part and all.
    constexpr auto rate = 96000.0;
    constexpr auto numSamples = 600;
    // The runs join without gaps, and each end is exclusive. The second is a single sample taken
    // wholly from the filter. The third has an amount of 0, yet the filter has to go on running
    // through it, or the fourth would start from old state. The last cutoff lies just under half
    // the sample rate, 48000 Hz.
    const struct
    {
        int start, end;
        float cutoffHz, amount;
    } runs[] { { 0, 200, 3000.0f, 0.37f },
               { 200, 201, 19000.0f, 1.0f },
               { 201, 400, 19000.0f, 0.0f },
               { 400, 600, 47990.0f, 0.8f } };

    for (const auto numChannels : { 1, 2, 3 })
    {
        auto input = noise (numChannels, numSamples);

        // These zeros fall in the run with an amount of 0. Even there the blend adds a zero, which
        // can turn -0 into +0, so merely leaving the samples alone could give other bits.
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 250; i < 270; ++i)
                input.setSample (channel, i, i % 2 == 0 ? -0.0f : 0.0f);

        auto actual = input, expected = input;
        HicutFilter filter;
        filter.prepare (rate, numChannels);

        juce::dsp::FirstOrderTPTFilter<float> reference;
        reference.prepare ({ rate, (juce::uint32) numSamples, (juce::uint32) numChannels });
        reference.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);

        for (const auto& run : runs)
        {
            filter.setCutoffFrequency (run.cutoffHz);
            filter.blend (actual.getArrayOfWritePointers(), run.start, run.end, run.amount);

            reference.setCutoffFrequency (run.cutoffHz);

            for (int i = run.start; i < run.end; ++i)
            {
                for (int channel = 0; channel < numChannels; ++channel)
                {
                    auto& sample = expected.getWritePointer (channel)[i];
                    // Dry 1 and filtered 0.5 with an amount of 0.37 give 0.815. The form of the
                    // sum matters: weighting both signals and adding them is equal on paper but
                    // rounds differently.
                    sample += (reference.processSample (channel, sample) - sample) * run.amount;
                }
            }
        }

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                ASSERT_EQ (std::bit_cast<std::uint32_t> (actual.getSample (channel, i)),
                           std::bit_cast<std::uint32_t> (expected.getSample (channel, i)))
                    << numChannels << " channels, channel " << channel << ", sample " << i;

        // The one-sample form continues the same state.
        for (int channel = 0; channel < numChannels; ++channel)
            EXPECT_EQ (std::bit_cast<std::uint32_t> (filter.processSample (channel, 0.25f)),
                       std::bit_cast<std::uint32_t> (reference.processSample (channel, 0.25f)));
    }
}
