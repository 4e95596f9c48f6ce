#include "dsp/SaturationProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

TEST (Saturator, SettlesOnTheArctangentOfItsDriveAtAnyLevel)
{
    for (const auto& [saturation, drive] :
         { std::pair (1.0f, 1.0), std::pair (0.5f, 0.0891251), std::pair (0.0f, 0.0079433) })
    {
        for (const auto level : { 0.9f, -0.001f })
        {
            SaturationProcessor saturator;
            saturator.prepare (48000.0, 1, saturation, 0.5f);
            auto sample = 0.0f;

            for (int i = 0; i < 200; ++i)
                saturator.processClassic (sample = level, 0);

            EXPECT_NEAR (sample / level, 0.5 + 0.5 * std::atan (drive) / drive, 1e-6) << saturation << ", " << level;
        }
    }
}

TEST (Saturator, HasTwoCurvesWithoutState)
{
    using enum SaturationProcessor::Type;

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
                std::vector<float> heard (300), unheard ((std::size_t) (600 + silentTail), 0.0f);

                for (int i = 0; i < 600; ++i)
                    unheard[(std::size_t) i] = tone (i);

                for (int i = 0; i < 300; ++i)
                    heard[(std::size_t) i] = tone (i);

                for (auto* saturator : { &inBlocks, &sampleBySample })
                    saturator->prepare (rate, 1, 1.0f, 1.0f);

                for (auto* row : { &heard, &unheard })
                {
                    if (row == &heard && ! wasHeard)
                        continue;

                    for (auto* saturator : { &inBlocks, &sampleBySample })
                        saturator->setMix (row == &heard ? 1.0f : 0.0f);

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
                    auto expected = i < 10 ? 0.0f : -tone (i - 10), actual = expected;
                    sampleBySample.process (expected, 0);
                    inBlocks.process (actual, 0);

                    ASSERT_NEAR (actual, expected, 1e-6f)
                        << "sample " << i << " after " << silentTail << " silent samples at " << rate << " Hz, "
                        << (wasHeard ? "heard before" : "fresh");
                }
            }
        }
    }
}
