#include "dsp/Laws.h"
#include "support/AllocationCounter.h"
#include "support/Processing.h"
#include "support/WithJuce.h"

#include <future>

namespace
{
struct Chain : WithJuce
{
    ZibiloAudioProcessor processor;
    const Audio voice = speech (2, 24000);
};

Audio render (const Settings& settings, const Audio& input, int preparedSize = 512, int blockSize = 512)
{
    ZibiloAudioProcessor fresh;
    configure (fresh, settings);
    prepare (fresh, 48000.0, input.getNumChannels(), preparedSize);
    return process (fresh, input, blockSize);
}
} // namespace

TEST_F (Chain, LeavesABlockAloneBeforeAnyPreparationAndInTheHostsBypass)
{
    configure (processor, allOn);
    EXPECT_EQ (differenceDb (process (processor, voice), voice), identicalDb);

    auto audio = voice;
    juce::MidiBuffer noMidi;
    prepare (processor);
    processor.processBlockBypassed (audio, noMidi);
    EXPECT_EQ (differenceDb (audio, voice), identicalDb);
}

TEST_F (Chain, PassesABlockUnchangedRatherThanWaitForAPreparation)
{
    // The latency is reported from inside the preparation.
    struct AudioDuringPreparation : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override
        {
            std::async (std::launch::async, play).get();
        }

        std::function<void()> play;
    } listener;

    std::optional<Audio> output;
    listener.play = [&] { output = process (processor, voice); };

    configure (processor, allOn);
    processor.addListener (&listener);
    processor.prepareToPlay (48000.0, 512);
    processor.removeListener (&listener);

    EXPECT_EQ (differenceDb (output.value(), voice), identicalDb);
}

TEST_F (Chain, SplitsABlockLongerThanPrepared)
{
    const auto settings = allOn + Settings { { Slot::oversample, "2X" } };
    EXPECT_LT (differenceDb (render (settings, voice, 64, 1000), render (settings, voice)), -130.0);
}

TEST_F (Chain, RecoversFromSamplesThatAreNotAudio)
{
    constexpr auto damagedAt = 3000, recoveryTime = 12000;

    for (const auto* quality : { "1X", "4x" })
    {
        const auto settings = allOn + Settings { { Slot::oversample, quality } };
        const auto clean = render (settings, voice);

        for (const auto bad : { NAN, INFINITY, -INFINITY, std::numeric_limits<float>::max() })
        {
            auto damaged = voice;
            damaged.setSample (0, damagedAt, bad);
            const auto output = render (settings, damaged);

            EXPECT_TRUE (std::isfinite (levelDb (output)));
            EXPECT_LT (differenceDb (output, clean, damagedAt + recoveryTime), -120.0) << bad << " at " << quality;
        }
    }
}

TEST_F (Chain, HoldsTheParametersRealValuesAfterAPreparation)
{
    const Settings settings { { Slot::thresh, "-50" }, { Slot::ratio, "8" }, { Slot::knee, "3" } };
    const auto quiet = silence (2, 8);

    // A short ramp, so that one step too many would be heard.
    prepare (processor);
    process (processor, quiet, 1);
    configure (processor, settings);
    process (processor, silence (2, 2));
    prepare (processor);

    EXPECT_LT (differenceDb (process (processor, voice), render (settings, voice)), -130.0);
}

TEST_F (Chain, ForgetsValuesThatHeldOnlyDuringAPreparation)
{
    const Settings settings { { Slot::thresh, "-50" }, { Slot::lookahead, "off" } };

    configure (processor, settings);
    prepare (processor);
    process (processor, silence (2, 8), 1);

    configure (processor, { { Slot::thresh, "0" }, { Slot::lookahead, "on" } });
    prepare (processor);
    configure (processor, settings);

    EXPECT_LT (differenceDb (process (processor, voice), render (settings, voice)), -130.0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

TEST_F (Chain, KeepsDeEssingAfterTheTimesRampDownToTheirShortest)
{
    // Some of these ramps end a rounding error below 0.
    const auto hiss = sine (2, 512, 7000.0 / 48000.0, -6.0);
    prepare (processor);

    for (int length = 400; length < 500; ++length)
    {
        configure (processor, { { Slot::atk, "7" }, { Slot::rel, "33" } });
        process (processor, hiss);
        configure (processor, { { Slot::atk, "0" }, { Slot::rel, "0" } });
        process (processor, silence (2, length));

        ASSERT_LT (levelDb (process (processor, hiss), 256), levelDb (hiss) - 6.0) << "after a block of " << length;
    }
}

TEST_F (Chain, IsStableAtEveryHostRateWithTheEdgesAndTheHicutAnywhere)
{
    const auto input = noise (1, 4096);
    juce::Random random (3);

    for (const auto rate : { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 96000.0, 192000.0 })
    {
        prepare (processor, rate, 1);

        for (int round = 0; round < 40; ++round)
        {
            for (const auto slot : { Slot::freqLo, Slot::freqHi, Slot::hicut })
                processor.parameter (slot).setValue (round % 4 == 0 ? 0.999f : random.nextFloat());

            processor.parameter (Slot::audition).setValue ((float) (round % 3 == 0));
            ASSERT_LT (levelDb (process (processor, input)), levelDb (input) + 6.0) << rate << " Hz, round " << round;
        }
    }
}

TEST_F (Chain, HicutComesBackFromDifferenceAsIfItHadFilteredEverySample)
{
    // No reduction and no saturation, so the output is the high-cut's alone, or silence in "Difference". Loud speech,
    // then quiet: the filter's state has to follow the quiet part too.
    constexpr auto blockSize = 512, numBlocks = 48, quietFrom = numBlocks / 2 * blockSize;
    auto input = speech (2, numBlocks * blockSize);
    input.applyGain (quietFrom, quietFrom, 0.001f);

    for (const auto rate : { 22050.0, 44100.0, 48000.0, 96000.0 })
    {
        ZibiloAudioProcessor fresh;
        configure (fresh, { { Slot::thresh, "0" }, { Slot::knee, "0" }, { Slot::hicut, "5000" } });
        prepare (fresh, rate, 2, blockSize);

        juce::dsp::FirstOrderTPTFilter<float> filter;
        filter.prepare ({ rate, blockSize, 2 });
        filter.setCutoffFrequency (limitCutoffHz (hicutLaw.toHz (fresh.parameter (Slot::hicut).getValue()), rate));

        const auto difference = fresh.parameter (Slot::audition).getValueForText ("Difference");
        auto actual = input, expected = input;

        for (int block = 0, start = 0; block < numBlocks; ++block, start += blockSize)
        {
            const auto isHeard = block % 5 < 2;
            fresh.parameter (Slot::audition).setValue (isHeard ? 0.0f : difference);
            processBlock (fresh, slice (actual, start, blockSize));

            for (int channel = 0; channel < 2; ++channel)
                for (int i = start; i < start + blockSize; ++i)
                    expected.setSample (channel, i,
                                        isHeard
                                            ? filter.processSample (channel, expected.getSample (channel, i))
                                            : (filter.processSample (channel, expected.getSample (channel, i)), 0.0f));
        }

        EXPECT_LT (differenceDb (actual, expected, quietFrom), levelDb (expected, quietFrom) - 120.0) << rate << " Hz";
    }
}

TEST_F (Chain, AllocatesOnlyAfterAChangeOfQuality)
{
    auto audio = noise (2, 700);
    juce::Random random (5);

    const auto allocationsOfOneBlock = [&]
    {
        const auto before = allocationsOnThisThread();
        processBlock (processor, slice (audio, 0, 1 + random.nextInt (audio.getNumSamples())));
        return allocationsOnThisThread() - before;
    };

    prepare (processor);

    for (const auto* quality : { "4x", "1X" })
    {
        configure (processor, { { Slot::oversample, quality } });
        EXPECT_GT (allocationsOfOneBlock(), 0);

        for (int block = 0; block < 300; ++block)
        {
            if (const auto slot = (Slot::Index) random.nextInt (Slot::count); slot != Slot::oversample)
                processor.parameter (slot).setValue (random.nextFloat());

            audio = noise (2, 700);
            ASSERT_EQ (allocationsOfOneBlock(), 0) << "in block " << block << " at " << quality;
        }
    }
}

TEST_F (Chain, FeedsTheMetersAtTheHostsRate)
{
    configure (processor, { { Slot::oversample, "4x" },
                            { Slot::atk, "0" },
                            { Slot::rel, "120" },
                            { Slot::freqLo, "2" },
                            { Slot::freqHi, "20" } });
    prepare (processor, 48000.0, 2, 4096);
    process (processor, sine (2, 3 * 800, 0.1503, -10.0));

    // 10 dB over the threshold at a ratio of 5.
    for (const auto& [meter, expectedDb] :
         { std::pair (&processor.inputMeter, -10.0f), std::pair (&processor.detectorMeter, -10.0f),
           std::pair (&processor.gainReductionMeter, -8.0f) })
    {
        std::vector<float> frame;

        for (int i = 0; i < 3; ++i)
            meter->readFrame (frame);

        ASSERT_FALSE (frame.empty());
        EXPECT_NEAR (juce::Decibels::gainToDecibels (frame.back()), expectedDb, 0.1f);

        meter->readFrame (frame);
        EXPECT_TRUE (frame.empty());
    }
}

TEST_F (Chain, BypassComesInAtOnceAndGoesOutByHalvesEverySixtiethOfASecondBothOneBlockLate)
{
    constexpr auto rate = 48000.0, outputGain = 1.9952623; // +6 dB
    constexpr auto blockSize = 512, fadeLength = 20 * blockSize;

    // Far below the band, so that only the output gain is at work, and the bypass fades it out on the dB scale.
    const auto tone = sine (2, fadeLength, 200.0 / rate, -6.0);
    const auto toneTimes = [&] (auto gainAt)
    { return generate (2, fadeLength, [&] (int channel, int i) { return tone.getSample (channel, i) * gainAt (i); }); };

    const auto processed = toneTimes ([=] (int) { return outputGain; });
    const auto firstBlockOf = [] (Audio audio) { return Audio (slice (audio, 0, blockSize)); };

    configure (processor, { { Slot::output, "6" } });
    prepare (processor, rate, 2, blockSize);
    process (processor, tone);

    configure (processor, { { Slot::bypass, "on" } });
    EXPECT_LT (differenceDb (process (processor, firstBlockOf (tone)), firstBlockOf (processed)), -130.0);
    EXPECT_LT (differenceDb (process (processor, tone), tone), -130.0);

    configure (processor, { { Slot::bypass, "off" } });
    EXPECT_LT (differenceDb (process (processor, firstBlockOf (tone)), firstBlockOf (tone)), -130.0);

    // The fade lets go once it is below 0.001, after some 166 ms.
    const auto fadingBack = toneTimes (
        [=] (int i)
        {
            const auto fade = std::exp2 (-60.0 * (i + 1) / rate);
            return std::pow (outputGain, fade < 0.001 ? 1.0 : 1.0 - fade);
        });

    EXPECT_LT (differenceDb (process (processor, tone), fadingBack), -100.0);
    EXPECT_LT (differenceDb (process (processor, tone), processed), -130.0);
}

TEST_F (Chain, DifferenceIsWhatTheGainTakesAwayAndNothingWhileBypassed)
{
    const auto removed = render ({ { Slot::thresh, "-45" }, { Slot::audition, "Difference" } }, voice);
    const auto kept = render ({ { Slot::thresh, "-45" } }, voice);

    auto sum = kept;
    for (int channel = 0; channel < sum.getNumChannels(); ++channel)
        sum.addFrom (channel, 0, removed, channel, 0, sum.getNumSamples());

    EXPECT_GT (levelDb (removed), levelDb (voice) - 40.0);
    EXPECT_LT (differenceDb (sum, voice), -120.0);

    // Below 44.1 kHz the bypass would fade in, unless each preparation settles it.
    configure (processor, allOn + Settings { { Slot::audition, "Difference" }, { Slot::bypass, "on" } });
    prepare (processor, 32000.0);
    EXPECT_EQ (levelDb (process (processor, voice)), identicalDb);
}

TEST_F (Chain, FilterAuditionPlaysTheBandOfMidAndSideUndecodedAtTheOutputGain)
{
    // The same voice on both channels: all of it is mid, and the side is silent.
    const auto centred = generate (2, voice.getNumSamples(), [&] (int, int i) { return voice.getSample (0, i); });

    const auto band = render ({ { Slot::audition, "Filter" } }, centred);
    const auto midSide =
        render ({ { Slot::audition, "Filter" }, { Slot::msencode, "on" }, { Slot::output, "6" } }, centred);

    constexpr auto midGain = 2.0 * 0.7071068 * 1.9952623; // encoded, never decoded, then +6 dB
    const auto expected =
        generate (2, voice.getNumSamples(),
                  [&] (int channel, int i) { return channel == 0 ? midGain * band.getSample (0, i) : 0.0; });

    EXPECT_GT (levelDb (band), levelDb (voice) - 40.0);
    EXPECT_LT (differenceDb (midSide, expected), -120.0);
}
