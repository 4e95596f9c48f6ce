/*
 * Checks the saturator's curves against their formulas, then its block form against its one-sample
 * form. The classic curve follows an envelope, so its output depends on earlier samples, and the
 * tests let it settle or carry it on through several blocks. Blocks with a mix of 0 are unheard:
 * their output is not needed, but the envelope after them still has to fit what was played. The
 * last test also compares the two instruction sets bit for bit, in their output and in the state
 * they leave.
 */
#include "dsp/SaturationProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

TEST (Saturator, SettlesOnTheArctangentOfItsDriveAtAnyLevel)
{
    // The three drives lie 21 dB apart: 0, -21 and -42 dB for a saturation of 1, 0.5 and 0.
    for (const auto& [saturation, drive] :
         { std::pair (1.0f, 1.0), std::pair (0.5f, 0.0891251), std::pair (0.0f, 0.0079433) })
    {
        for (const auto level : { 0.9f, -0.001f })
        {
            SaturationProcessor saturator;
            saturator.prepare (48000.0, 1, saturation, 0.5f);
            auto sample = 0.0f;

            // The sample is processed in place, so it is set to the level again on each pass;
            // otherwise the output would be fed back in. 200 samples are enough for the envelope
            // to settle.
            for (int i = 0; i < 200; ++i)
                saturator.processClassic (sample = level, 0);

            // The mix of 0.5 averages the dry and the shaped signal. For a drive of 1 the ratio is
            // 0.5 + 0.5 * 0.7854, about 0.893. It does not contain the level, so 0.9 and -0.001
            // have to give the same.
            EXPECT_NEAR (sample / level, 0.5 + 0.5 * std::atan (drive) / drive, 1e-6) << saturation << ", " << level;
        }
    }
}

TEST (Saturator, HasTwoCurvesWithoutState)
{
    using enum SaturationProcessor::Type;

    // The exponential curve gives 1 - 1/e for an input of 1. The quadratic one leaves 0.25 as it
    // is, bends 0.5 to about 0.458 and is flat at 0.5 by 0.9. A type of 2 has to pass the sample
    // through unchanged.
    const struct
    {
        SaturationProcessor::Type type;
        float input, output;
    } points[] { { exponential, 1.0f, 0.6321206f },
                 { quadratic, 0.25f, 0.25f },
                 { quadratic, 0.5f, 11.0f / 24.0f },
                 { quadratic, 0.9f, 0.5f },
                 { (SaturationProcessor::Type) 2, 0.9f, 0.9f } };

    for (const auto& [type, input, output] : points)
    {
        for (const auto sign : { 1.0f, -1.0f })
        {
            // No preparation takes place here, so both curves have to work from a new object's
            // defaults, at full mix.
            SaturationProcessor saturator;
            saturator.type = type;

            auto sample = sign * input;
            saturator.process (sample, 0);
            EXPECT_FLOAT_EQ (sample, sign * output);
        }
    }
}

TEST (Saturator, AfterAnUnheardBlockSoundsAsIfEverySampleHadBeenSaturated)
{
    // The chain flushes denormals, so an envelope that decays long enough reaches exactly 0 or stops just short of it.
    const juce::ScopedNoDenormals noDenormals;
    const auto tone = [] (int i) { return 0.8f * std::sin (0.05f * (float) i); };

    // Fresh or after a heard block; then an unheard block that ends in silence; then a heard block that starts on a
    // few samples of silence and then a negative half-wave.
    for (const auto rate : { 22050.0, 48000.0, 192000.0 })
    {
        for (const auto wasHeard : { false, true })
        {
            for (const auto silentTail : { 0, 100, 400, 2000 })
            {
                SaturationProcessor inBlocks, sampleBySample;
                // The unheard row is filled with zeros first and the tone covers only its first
                // 600 samples, which leaves the silent tail.
                std::vector<float> heard (300), unheard ((std::size_t) (600 + silentTail), 0.0f);

                for (int i = 0; i < 600; ++i)
                    unheard[(std::size_t) i] = tone (i);

                for (int i = 0; i < 300; ++i)
                    heard[(std::size_t) i] = tone (i);

                for (auto* saturator : { &inBlocks, &sampleBySample })
                    saturator->prepare (rate, 1, 1.0f, 1.0f);

                for (auto* row : { &heard, &unheard })
                {
                    // Without the heard block, the unheard one is the first thing that both
                    // saturators see.
                    if (row == &heard && ! wasHeard)
                        continue;

                    for (auto* saturator : { &inBlocks, &sampleBySample })
                        saturator->setMix (row == &heard ? 1.0f : 0.0f);

                    // The copy has to be taken before the block is processed, because that may
                    // overwrite the row which the other saturator still needs.
                    auto copy = *row;
                    float* rows[] { row->data() };
                    inBlocks.processBlock (rows, (int) row->size());

                    for (auto& sample : copy)
                        sampleBySample.process (sample, 0);
                }

                for (auto* saturator : { &inBlocks, &sampleBySample })
                    saturator->setMix (1.0f);

                for (int i = 0; i < 200; ++i)
                {
                    // Ten zeros, then the tone turned over. Half its period is about 63 samples,
                    // so the first sound after the silence is negative. Both variables take the
                    // same input before either saturator changes its own.
                    auto expected = i < 10 ? 0.0f : -tone (i - 10), actual = expected;
                    sampleBySample.process (expected, 0);
                    inBlocks.process (actual, 0);

                    // A small tolerance replaces equal bits here, since after an unheard block the
                    // two envelopes need only agree closely.
                    ASSERT_NEAR (actual, expected, 1e-6f)
                        << "sample " << i << " after " << silentTail << " silent samples at " << rate << " Hz, "
                        << (wasHeard ? "heard before" : "fresh");
                }
            }
        }
    }
}

TEST (Saturator, InBlocksGivesTheBitsOfTheOneChannelFormWithEitherInstructionSet)
{
    using enum SaturationProcessor::Instructions;

    const juce::ScopedNoDenormals noDenormals;
    juce::Random random (11);

    // Noise at a level that wanders, with runs of silence of either sign, over blocks of lengths on both sides of the
    // lanes' runs of frames. The state goes on from block to block, heard and then unheard.
    auto position = 0;
    const auto makeSample = [&]
    {
        const auto i = position++;

        // The last 59 of every 300 samples are silent, as +0 in one run and -0 in the next.
        if (i % 300 > 240)
            return (i / 300) % 2 == 0 ? 0.0f : -0.0f;

        // The level lies between 1 and 2^-12, or about -72 dB.
        return (random.nextFloat() * 2.0f - 1.0f) * std::exp2 (-12.0f * random.nextFloat());
    };

    const int blockLengths[] { 1, 63, 64, 65, 127, 200, 1, 2048 };

    for (const auto numChannels : { 1, 2 })
    {
        for (const auto saturation : { 1.0f, 0.3f })
        {
            // All three get the same input: one sample at a time, in blocks with the baseline
            // instructions, and in blocks with the fastest ones.
            SaturationProcessor oneChannel, onBaseline, onFastest;

            for (auto* saturator : { &oneChannel, &onBaseline, &onFastest })
                saturator->prepare (96000.0, numChannels, saturation, 0.7f);

            // The unheard blocks come second, so they start from an envelope that the heard ones
            // have left.
            for (const auto isHeard : { true, false })
            {
                for (auto* saturator : { &oneChannel, &onBaseline, &onFastest })
                    saturator->setMix (isHeard ? 0.7f : 0.0f);

                for (const auto length : blockLengths)
                {
                    std::vector<std::vector<float>> expected ((std::size_t) numChannels), withBaseline, withFastest;

                    for (auto& row : expected)
                    {
                        for (int i = 0; i < length; ++i)
                            row.push_back (makeSample());
                    }

                    // The input is copied before the one-channel form overwrites it with the
                    // expected output.
                    withBaseline = withFastest = expected;

                    for (std::size_t channel = 0; channel < expected.size(); ++channel)
                    {
                        for (auto& sample : expected[channel])
                        {
                            auto copy = sample;
                            // In an unheard block the result goes to a copy, so the envelope moves
                            // on while the row keeps its input.
                            oneChannel.processClassic (isHeard ? sample : copy, (int) channel);
                        }
                    }

                    const auto inBlocks = [&] (SaturationProcessor& saturator, auto& rows, auto instructions)
                    {
                        std::vector<float*> pointers;

                        for (auto& row : rows)
                            pointers.push_back (row.data());

                        saturator.processBlock (pointers.data(), length, instructions);
                    };

                    inBlocks (onBaseline, withBaseline, baseline);
                    inBlocks (onFastest, withFastest, fastest);

                    for (std::size_t channel = 0; channel < expected.size(); ++channel)
                    {
                        const auto bytes = (std::size_t) length * sizeof (float);

                        // The instruction sets have to agree whether or not the block is heard.
                        // Comparing memory also tells 0 from -0.
                        ASSERT_EQ (std::memcmp (withBaseline[channel].data(), withFastest[channel].data(), bytes), 0)
                            << numChannels << " channels, block of " << length;

                        // Unheard, the blocks are left alone and their stages may start late.
                        if (isHeard)
                        {
                            ASSERT_EQ (std::memcmp (withBaseline[channel].data(), expected[channel].data(), bytes), 0)
                                << numChannels << " channels, block of " << length;
                        }
                    }
                }
            }

            // However the unheard stages went, both instruction sets end in the same state.
            for (auto* saturator : { &oneChannel, &onBaseline, &onFastest })
                saturator->setMix (1.0f);

            for (int i = 0; i < 100; ++i)
            {
                // One draw feeds both. Any difference between the envelopes left by the two block
                // forms would show in these outputs; the one-channel saturator is left out because
                // its envelope may differ after unheard blocks.
                auto a = makeSample(), b = a;
                onBaseline.processClassic (a, 0);
                onFastest.processClassic (b, 0);
                ASSERT_EQ (std::bit_cast<std::uint32_t> (a), std::bit_cast<std::uint32_t> (b)) << "sample " << i;
            }
        }
    }
}
