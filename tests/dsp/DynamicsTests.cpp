/*
 * Checks the level detector and the gain computer against values worked out by hand, then checks
 * the gain computer's block forms against its one-sample form. A processor gets its sample rate
 * and settings before any audio goes in, and the gain computer's results are read back through its
 * settings and its detector level. Where a side chain is used, its sample goes in before the audio
 * sample it controls. The last test carries state from block to block, so a mismatch in one block
 * would spoil the comparisons after it.
 */
#include "dsp/DynamicsProcessor.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

namespace
{
AudioDetector makeDetector (const DetectorSettings& settings)
{
    AudioDetector detector;
    detector.setSettings (settings);
    detector.reset (48000.0);
    return detector;
}

// Holds the input constant and returns only the last output, which is the level after exactly
// numSamples steps. With no samples it returns 0.
double feed (IAudioSignalProcessor& processor, double input, int numSamples)
{
    auto output = 0.0;

    for (int i = 0; i < numSamples; ++i)
        output = processor.processAudioSample (input);

    return output;
}

/** With attack and release at 0, the level is that of the sample itself. */
double reductionDb (const DynamicsSettings& settings, double levelDb)
{
    // A new computer for each call keeps the level of one point on a curve from reaching the next.
    DynamicsProcessor computer;
    computer.reset (48000.0);
    computer.setSettings (settings);
    // -20 dB becomes an amplitude of 0.1. The output is dropped, because processing leaves the
    // reduction in the settings that are read next.
    computer.processAudioSample (std::pow (10.0, levelDb / 20.0));
    return computer.getSettings().gainReductionDb;
}
} // namespace

TEST (Detector, CoversTheSameShareOfAStepInItsAttackAndItsReleaseTime)
{
    // At 48 kHz, 2 ms is 96 samples and 10 ms is 480, so each feed lasts for exactly one of the
    // two times. The level rises from 0 to 0.632, then keeps 0.368 of that, about 0.2326. An input
    // of -1 that gives a positive level shows that the sign is dropped.
    auto detector = makeDetector ({ .attackMs = 2.0, .releaseMs = 10.0 });

    EXPECT_NEAR (feed (detector, -1.0, 96), 0.632, 1e-9);
    EXPECT_NEAR (feed (detector, 0.0, 480), 0.632 * 0.368, 1e-9);
}

TEST (Detector, ReportsInEachOfItsModes)
{
    // Each row is one sample through a new detector. -0.5 squares to 0.25, and its root is 0.5
    // again; 0.1 is -20 dB, and silence reads as the floor of -96 dB. 1e-39 lies below the
    // smallest normal float and has to come out as 0. The last two rows fix the results for input
    // that is not finite: 1 for NaN when clamped, 0 for infinity when not.
    const struct
    {
        DetectorSettings settings;
        double input, output;
    } cases[] { { { .detectMode = DetectMode::meanSquare }, -0.5, 0.25 },
                { { .detectMode = DetectMode::rms }, -0.5, 0.5 },
                { { .detectMode = DetectMode::rms, .outputDb = true }, 0.1, -20.0 },
                { { .outputDb = true }, 0.0, -96.0 },
                { { .clampToUnity = true }, 3.0, 1.0 },
                { { .clampToUnity = false }, 3.0, 3.0 },
                { { .clampToUnity = false }, 1e-39, 0.0 },
                { { .clampToUnity = true }, NAN, 1.0 },
                { { .clampToUnity = false }, INFINITY, 0.0 } };

    for (const auto& [settings, input, output] : cases)
        EXPECT_DOUBLE_EQ (makeDetector (settings).processAudioSample (input), output) << "for " << input;
}

TEST (Detector, KeepsItsLastLevelThroughSilenceAndAReset)
{
    // The stored level stays linear although the output is in dB, so 0.25 is expected rather than
    // about -12.
    auto detector = makeDetector ({ .outputDb = true });
    detector.processAudioSample (0.25);
    detector.processAudioSample (0.0);
    detector.reset (48000.0);

    EXPECT_EQ (detector.detectorLevel, 0.25);
}

TEST (GainComputer, FollowsEachOfItsCurves)
{
    constexpr auto expander = DynamicsMode::expander;

    // With a ratio of 4 the compressor takes off 3/4 of the excess: 5 dB over gives 3.75. A
    // limiter takes off all of it, and an expander three times the shortfall, so 15 dB at 5 dB
    // under. In a 10 dB knee the excess x becomes (x + 5)^2 / 20, which at the threshold is 1.25
    // dB, times 0.75 for the compressor, or 0.9375. The first row expects a width of -10 to act as
    // 10.
    const struct
    {
        const char* name;
        DynamicsSettings settings;
        std::array<double, 5> reductionsDb; // at -30, -25, -20, -15 and -10 dB
    } curves[] { { "soft knee", { .kneeWidthDb = -10 }, { 0, 0, -0.9375, -3.75, -7.5 } },
                 { "knee of 0", { .kneeWidthDb = 0 }, { 0, 0, 0, -3.75, -7.5 } },
                 { "hard knee", { .softKnee = false }, { 0, 0, 0, -3.75, -7.5 } },
                 { "soft limiter", { .limitOrGate = true }, { 0, 0, -1.25, -5, -10 } },
                 { "hard limiter", { .limitOrGate = true, .softKnee = false }, { 0, 0, 0, -5, -10 } },
                 { "soft expander", { .mode = expander }, { -30, -15, -3.75, 0, 0 } },
                 { "hard expander", { .softKnee = false, .mode = expander }, { -30, -15, 0, 0, 0 } } };

    // The bindings are copies, so the ratio and threshold that the rows share can be written into
    // settings although the table is const.
    for (auto [name, settings, reductionsDb] : curves)
    {
        settings.ratio = 4.0;
        settings.thresholdDb = -20.0;

        for (std::size_t i = 0; i < reductionsDb.size(); ++i)
            EXPECT_NEAR (reductionDb (settings, -30.0 + 5.0 * (double) i), reductionsDb[i], 1e-9)
                << name << ", point " << i;
    }
}

TEST (GainComputer, GatesOnTheSideChainAndAppliesItsOutputGain)
{
    // The threshold of -20 dB is an amplitude of 0.1. A side chain of 0.5 opens the gate, and the
    // output gain of 20 dB turns 0.01 into 0.1. A side chain of 0.09 then closes it, although the
    // audio sample of 0.5 would have opened it.
    DynamicsProcessor gate;
    gate.reset (48000.0);
    gate.setSettings (
        { .thresholdDb = -20.0, .limitOrGate = true, .mode = DynamicsMode::expander, .outputGainDb = 20.0 });
    gate.enableAuxInput (true);

    const float input[] { 0.01f };
    float output[1];

    gate.processAuxInputAudioSample (0.5);
    gate.processAudioFrame (input, output, 1);
    EXPECT_FLOAT_EQ (output[0], 0.1f);

    gate.processAuxInputAudioSample (0.09);
    EXPECT_EQ (gate.processAudioSample (0.5), 0.0);
}

TEST (GainComputer, GivesInBlocksAndSideBySideWhatItGivesOneSampleAtATime)
{
    const DynamicsSettings curves[] {
        { .ratio = 4, .thresholdDb = -40, .attackMs = 1, .releaseMs = 50 },
        { .ratio = 10, .thresholdDb = -50, .kneeWidthDb = 0, .releaseMs = 1 },
        { .ratio = 2, .thresholdDb = -30, .mode = DynamicsMode::expander, .attackMs = 3 }
    };
    // The lengths fall on, just below and just above 64 and its double, with very short blocks
    // between, so state has to carry across uneven joins. Eight blocks make 843 samples; the last
    // block of all is cut to the 35 that remain of the 6000.
    constexpr std::size_t blockSizes[] { 1, 63, 64, 65, 129, 7, 512, 2 };
    constexpr std::size_t numSamples = 6000;

    // Noise at changing levels with runs of silence, both zeros and a few samples that are not numbers.
    std::mt19937 random (102);
    std::vector<float> bands[2];

    for (auto& band : bands)
    {
        auto scale = 0.1f;

        for (std::size_t i = 0; i < numSamples; ++i)
        {
            // A new scale every 500 samples, between 0.0001 and 1, moves the noise across the
            // thresholds and knees.
            if (i % 500 == 0)
                scale = std::pow (10.0f, std::uniform_real_distribution (-4.0f, 0.0f) (random));

            const auto noise = std::uniform_real_distribution (-scale, scale) (random);
            const float specials[] { 0.0f, -0.0f, NAN, INFINITY };
            // Of every 1200 samples the last 300 are silent, the first time at 900 to 1199. Within
            // them, each index that divides by 7 takes one of the four special values.
            band.push_back ((i / 300) % 4 == 3 ? (i % 7 == 0 ? specials[random() % 4] : 0.0f) : noise);
        }
    }

    for (const auto& curve : curves)
    {
        // The same curve runs in three forms: two computers fed by the sample, two in one shared
        // call, and one on its own that follows the first channel.
        std::vector<DynamicsProcessor> oneAtATime (2), sideBySide (2), alone (1);

        for (auto* computers : { &oneAtATime, &sideBySide, &alone })
            for (auto& computer : *computers)
            {
                computer.reset (48000.0);
                computer.setSettings (curve);
                computer.enableAuxInput (true);
            }

        for (std::size_t start = 0, block = 0; start < numSamples; ++block)
        {
            const auto length = std::min (blockSizes[block % std::size (blockSizes)], numSamples - start);
            std::vector<float> expectedGains[2], gains[2], aloneGains (length);
            std::vector<float> expectedLevels (length), levels (length), aloneLevels (length);

            for (std::size_t channel = 0; channel < 2; ++channel)
            {
                gains[channel].resize (length);

                for (std::size_t i = 0; i < length; ++i)
                {
                    auto& computer = oneAtATime[channel];
                    // The detector listens to the side chain, so the constant 0.5 has no part in
                    // the expected gain. The level expected of the shared call is the higher of
                    // the two channels' levels at each sample.
                    computer.processAuxInputAudioSample (bands[channel][start + i]);
                    computer.processAudioSample (0.5);
                    expectedGains[channel].push_back ((float) computer.getSettings().gainReduction);
                    expectedLevels[i] = std::max (expectedLevels[i], (float) computer.getDetectorLevel());
                }
            }

            const float* sideChains[] { bands[0].data() + start, bands[1].data() + start };
            float* gainRows[] { gains[0].data(), gains[1].data() };
            DynamicsProcessor::computeGains (sideBySide, sideChains, gainRows, levels.data(), (int) length);
            alone[0].computeGains (sideChains[0], aloneGains.data(), aloneLevels.data(), (int) length);

            const auto where = testing::Message() << "ratio " << curve.ratio << ", block from " << start;
            // Comparing floats by value lets 0 equal -0, but a NaN gain would fail even if both
            // forms gave it.
            EXPECT_EQ (gains[0], expectedGains[0]) << where;
            EXPECT_EQ (gains[1], expectedGains[1]) << where;
            EXPECT_EQ (aloneGains, expectedGains[0]) << where;
            EXPECT_EQ (levels, expectedLevels) << where;

            for (std::size_t channel = 0; channel < 2; ++channel)
            {
                const auto expected = oneAtATime[channel].getSettings();
                const auto actual = sideBySide[channel].getSettings();
                // The state left after each block is compared as bits, in double precision, which
                // is stricter than the float gains above.
                EXPECT_EQ (std::bit_cast<std::uint64_t> (actual.gainReduction),
                           std::bit_cast<std::uint64_t> (expected.gainReduction))
                    << where;
                EXPECT_EQ (std::bit_cast<std::uint64_t> (actual.gainReductionDb),
                           std::bit_cast<std::uint64_t> (expected.gainReductionDb))
                    << where;
                EXPECT_EQ (sideBySide[channel].getDetectorLevel(), oneAtATime[channel].getDetectorLevel()) << where;
            }

            // Every later block starts from the state of this one, so going on would only repeat
            // the same failure.
            if (testing::Test::HasFailure())
                return;

            start += length;
        }
    }
}
