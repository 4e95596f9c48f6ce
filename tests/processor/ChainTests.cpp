/*
 * Plays signals through the processor block by block, by processBlock or by processBlockBypassed,
 * and measures the output against a signal known in advance: the input delayed by the reported
 * latency, the render of a fresh instance, or one computed in the test. Comparisons with
 * identicalDb demand equality to the last bit, while the other limits leave room for rounding or
 * filter error. The order of configure, prepare and process matters, since several tests turn on
 * what a setting does before, during or after a preparation.
 */
#include "dsp/Laws.h"
#include "support/AllocationCounter.h"
#include "support/Processing.h"
#include "support/WithJuce.h"

#include <future>

namespace
{
// GoogleTest builds a new fixture for each test, so processor starts out unprepared and with no
// past. Tests that compare several cases create further instances to keep filter and delay state
// apart.
struct Chain : WithJuce
{
    ZibiloAudioProcessor processor;
    const Audio voice = speech (2, 24000);
};

// Uses an instance of its own, so that no earlier audio colours the reference. With a blockSize
// above preparedSize it sends longer blocks than were announced.
Audio render (const Settings& settings, const Audio& input, int preparedSize = 512, int blockSize = 512)
{
    ZibiloAudioProcessor fresh;
    configure (fresh, settings);
    prepare (fresh, 48000.0, input.getNumChannels(), preparedSize);
    return process (fresh, input, blockSize);
}

/** As the host plays it while its own bypass is on. */
Audio processBypassed (ZibiloAudioProcessor& processor, const Audio& input, int blockSize = 512)
{
    Audio audio;
    audio.makeCopyOf (input);
    juce::MidiBuffer noMidi;

    // The last block takes what is left: 3000 samples in blocks of 700 make four whole ones and
    // one of 200. The slice writes into the copy, so the caller's input stays intact.
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        auto block = slice (audio, start, std::min (blockSize, audio.getNumSamples() - start));
        processor.processBlockBypassed (block, noMidi);
    }

    return audio;
}

/** The audio from sample from on, delay samples late, with silence before it. */
Audio delayed (const Audio& audio, int delay, int from = 0)
{
    // The result is shorter by from, to line up with an output that began there. With a delay of 3
    // and from at 2, sample 0 stands for position 2 and is silent, while sample 1 takes the
    // audio's sample 0.
    return generate (audio.getNumChannels(), audio.getNumSamples() - from,
                     [&] (int channel, int i)
                     { return i + from < delay ? 0.0f : audio.getSample (channel, i + from - delay); });
}

Audio part (const Audio& audio, int from, int length)
{
    Audio copy (audio.getNumChannels(), length);

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        copy.copyFrom (channel, 0, audio, channel, from, length);

    return copy;
}
} // namespace

TEST_F (Chain, LeavesABlockAloneBeforeAnyPreparation)
{
    configure (processor, allOn);
    EXPECT_EQ (differenceDb (process (processor, voice), voice), identicalDb);
    EXPECT_EQ (differenceDb (processBypassed (processor, voice), voice), identicalDb);
}

TEST_F (Chain, HostsBypassPlaysTheBlockUnchangedAsLateAsTheLatency)
{
    for (const auto rate : { 22050.0, 44100.0, 48000.0, 96000.0 })
    {
        for (const auto* quality : { "1X", "2X", "4x", "8x", "16x" })
        {
            for (const auto* lookahead : { "off", "on" })
            {
                for (const auto numChannels : { 1, 2 })
                {
                    ZibiloAudioProcessor fresh;
                    configure (fresh,
                               allOn + Settings { { Slot::oversample, quality }, { Slot::lookahead, lookahead } });
                    prepare (fresh, rate, numChannels);

                    // Longer blocks than prepared, and an impulse to make the delay plain to see.
                    auto input = noise (numChannels, 3000);
                    // Sample 1000 should come out at 1000 + latency as the largest of channel 0,
                    // which is the position that the failure message looks up.
                    input.setSample (0, 1000, 1.0f);

                    const auto latency = fresh.getLatencySamples();
                    const auto output = processBypassed (fresh, input, 700);

                    EXPECT_EQ (differenceDb (output, delayed (input, latency)), identicalDb)
                        << rate << " Hz, " << quality << ", lookahead " << lookahead << ", " << numChannels
                        << " channels: the impulse came out at "
                        << std::ranges::max_element (output.getReadPointer (0), output.getReadPointer (0) + 3000)
                               - output.getReadPointer (0)
                        << " for a latency of " << latency;
                }
            }
        }
    }
}

TEST_F (Chain, SwitchingTheHostsBypassMovesNothingInTime)
{
    // Far below the band the chain leaves a tone as it is, only later; above 1X the oversampling filters' own error
    // stays (-84 dB at 4x), while a bypass that moved in time would leave about -6 dB.
    const auto tone = sine (2, 48000, 200.0 / 48000.0, -6.0);

    for (const auto& [quality, mostDb] : { std::pair ("1X", identicalDb), { "4x", -80.0 } })
    {
        ZibiloAudioProcessor fresh;
        configure (fresh, { { Slot::oversample, quality }, { Slot::lookahead, "on" } });
        prepare (fresh);

        auto audio = tone;
        juce::Random random (7);
        juce::MidiBuffer noMidi;

        for (int start = 0, block = 0; start < audio.getNumSamples(); ++block)
        {
            // Lengths run from 1 to 1024, with the last cut to what remains. The fixed seed makes
            // a failure come back in the same place.
            auto part = slice (audio, start, std::min (1 + random.nextInt (1024), audio.getNumSamples() - start));
            start += part.getNumSamples();

            // The path changes at each block boundary, so each path needs the samples that arrived
            // while the other was playing, or a gap would open after the switch.
            if (block % 2 == 0)
                fresh.processBlock (part, noMidi);
            else
                fresh.processBlockBypassed (part, noMidi);
        }

        const auto latency = fresh.getLatencySamples();
        EXPECT_LE (differenceDb (audio, delayed (tone, latency), latency), mostDb) << quality;
    }
}

TEST_F (Chain, HostsBypassFollowsAChangeOfLatency)
{
    // Samples 0 to 1023 are processed, 1024 to 2047 bypassed at the old latency, and the other
    // 3952 bypassed after the change, in three blocks of 1000 and one of 952.
    constexpr auto processed = 1024, beforeChange = 2048, length = 6000;

    const struct
    {
        const char* change;
        Settings before, after;
        int preparedSizeAfter = 0;
    } changes[] {
        { "lookahead on", { { Slot::lookahead, "off" } }, { { Slot::lookahead, "on" } } },
        { "lookahead off", { { Slot::lookahead, "on" } }, { { Slot::lookahead, "off" } } },
        { "up to 16x", { { Slot::lookahead, "on" } }, { { Slot::oversample, "16x" } } },
        { "down to 2X", { { Slot::oversample, "16x" } }, { { Slot::oversample, "2X" } } },
        { "longer blocks", { { Slot::lookahead, "on" } }, {}, 4096 },
    };

    const auto input = noise (2, length);

    for (const auto& [change, before, after, preparedSizeAfter] : changes)
    {
        ZibiloAudioProcessor fresh, reference;
        configure (fresh, before);
        configure (reference, before + after);
        prepare (fresh);
        prepare (reference);

        // The bypass starts with what was processed, and goes on with what it had before the change.
        process (fresh, part (input, 0, processed));
        // The first bypassed sample is position 1024, so at a latency of L it has to be input
        // sample 1024 - L, which came in through processBlock when L is above 0.
        EXPECT_EQ (differenceDb (processBypassed (fresh, part (input, processed, beforeChange - processed)),
                                 delayed (part (input, 0, beforeChange), fresh.getLatencySamples(), processed)),
                   identicalDb)
            << change;

        configure (fresh, after);

        // A second preparation must not empty the bypass's past, because the comparison below
        // expects the earlier input right after it, not silence.
        if (preparedSizeAfter > 0)
            prepare (fresh, 48000.0, 2, preparedSizeAfter);

        const auto output = processBypassed (fresh, part (input, beforeChange, length - beforeChange), 1000);
        EXPECT_EQ (fresh.getLatencySamples(), reference.getLatencySamples()) << change;
        // The source is the whole input, so the first samples after the change have to reach back
        // before position 2048, by the new latency and without a gap.
        EXPECT_EQ (differenceDb (output, delayed (input, reference.getLatencySamples(), beforeChange)), identicalDb)
            << change;
    }
}

TEST_F (Chain, HostsBypassKeepsEnoughPastForAnyChangeOfQualityInShortBlocks)
{
    // Short blocks, so that the longest latency reaches further back than one block and the shortest latency.
    constexpr auto rate = 44100.0;
    constexpr auto blockSize = 32, blocksBefore = 40, blocksAfter = 40;
    const char* const qualities[] { "1X", "2X", "4x", "8x", "16x" };

    // Never zero, so that a sample of silence cannot pass for the signal.
    const auto input =
        generate (2, (blocksBefore + blocksAfter) * blockSize,
                  [] (int channel, int i) { return 0.25f + 0.5f * (float) ((i * 7 + channel * 3) % 64) / 64.0f; });

    for (const auto* from : qualities)
    {
        for (const auto* to : qualities)
        {
            // Comparing addresses is enough here, because both loops walk the same array.
            if (from == to)
                continue;

            ZibiloAudioProcessor fresh;
            configure (fresh, { { Slot::oversample, from }, { Slot::lookahead, "on" } });
            prepare (fresh, rate, 2, blockSize);

            auto output = input;
            juce::MidiBuffer noMidi;
            auto wrongSamples = 0, silentSamples = 0;

            for (int block = 0; block < blocksBefore + blocksAfter; ++block)
            {
                if (block == blocksBefore)
                    configure (fresh, { { Slot::oversample, to } });

                auto part = slice (output, block * blockSize, blockSize);
                fresh.processBlockBypassed (part, noMidi);

                // The latency that the host hears of for this block.
                const auto latency = fresh.getLatencySamples();

                for (int channel = 0; channel < 2; ++channel)
                {
                    for (int i = block * blockSize; i < (block + 1) * blockSize; ++i)
                    {
                        // Judged by the latency of this very block: at the change, sample 1280
                        // must already be input sample 1280 - latency, even if the latency has
                        // just grown.
                        const auto expected = i < latency ? 0.0f : input.getSample (channel, i - latency);
                        const auto actual = output.getSample (channel, i);
                        wrongSamples += actual != expected;
                        // These are counted in wrongSamples too. The separate count tells a hole
                        // in the kept past from samples that are merely misplaced.
                        silentSamples += actual == 0.0f && expected != 0.0f;
                    }
                }
            }

            EXPECT_EQ (wrongSamples, 0) << from << " to " << to << ", of which " << silentSamples << " silent";
        }
    }
}

TEST_F (Chain, PassesABlockUnchangedRatherThanWaitForAPreparation)
{
    // The latency is reported from inside the preparation.
    struct AudioDuringPreparation : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override
        {
            // Plays on a second thread and holds up prepareToPlay until that is done. If either
            // path waited for the preparation to end, the two threads would wait for each other
            // and the test would hang.
            std::async (std::launch::async, play).get();
        }

        std::function<void()> play;
    } listener;

    // Both stay empty if the listener is never called. Then value() throws, so the test cannot
    // pass without having played during the preparation.
    std::optional<Audio> output, bypassedOutput;
    listener.play = [&]
    {
        output = process (processor, voice);
        bypassedOutput = processBypassed (processor, voice);
    };

    configure (processor, allOn);
    processor.addListener (&listener);
    processor.prepareToPlay (48000.0, 512);
    processor.removeListener (&listener);

    EXPECT_EQ (differenceDb (output.value(), voice), identicalDb);
    EXPECT_EQ (differenceDb (bypassedOutput.value(), voice), identicalDb);
}

TEST_F (Chain, SplitsABlockLongerThanPrepared)
{
    const auto settings = allOn + Settings { { Slot::oversample, "2X" } };
    // Fifteen pieces of 64 leave 40 of each 1000, so the joints fall elsewhere than in the
    // reference with its blocks of 512. The limit allows for rounding, not for a lost sample.
    EXPECT_LT (differenceDb (render (settings, voice, 64, 1000), render (settings, voice)), -130.0);
}

TEST_F (Chain, RecoversFromSamplesThatAreNotAudio)
{
    // The comparison starts at sample 15000, a quarter of a second after the damage at 48 kHz, and
    // leaves 9000 samples to judge.
    constexpr auto damagedAt = 3000, recoveryTime = 12000;

    for (const auto* quality : { "1X", "4x" })
    {
        const auto settings = allOn + Settings { { Slot::oversample, quality } };
        const auto clean = render (settings, voice);

        // The largest float is finite, yet doubling or squaring it overflows, so a test for NaN
        // and infinity alone would not catch it.
        for (const auto bad : { NAN, INFINITY, -INFINITY, std::numeric_limits<float>::max() })
        {
            auto damaged = voice;
            damaged.setSample (0, damagedAt, bad);
            const auto output = render (settings, damaged);

            EXPECT_TRUE (std::isfinite (levelDb (output)));
            EXPECT_LT (differenceDb (output, clean, damagedAt + recoveryTime), -120.0) << bad << " at " << quality;

            // The chain hears it in the host's bypass as well, and is clean when the bypass ends.
            ZibiloAudioProcessor bypassed;
            configure (bypassed, settings);
            prepare (bypassed);
            EXPECT_TRUE (std::isfinite (levelDb (processBypassed (bypassed, damaged))));
            EXPECT_TRUE (std::isfinite (levelDb (process (bypassed, voice)))) << bad << " at " << quality;
        }
    }
}

TEST_F (Chain, TakesTheLoudestSamplesItLetsInWithoutOverflowing)
{
    // 400 dB above full scale, just below what the chain silences, and in every band.
    constexpr auto loudest = 1.0e20f;
    // A square wave with half periods of 7 samples in one channel and 8 in the other. The square
    // of 1e20 is 1e40, beyond the largest float of about 3.4e38, so squaring such a sample in
    // single precision would overflow.
    const auto loud =
        generate (2, 4096, [] (int channel, int i) { return (i / (7 + channel)) % 2 == 0 ? loudest : -loudest; });

    // A sample that overflowed would be silenced before the host heard it, and a state that overflowed would silence
    // what follows. So the output stays far above full scale, as far as the saturator lets it.
    constexpr auto farAboveFullScaleDb = 60.0;
    const Settings loudestSettings { { Slot::oversample, "16x" }, { Slot::output, "20" }, { Slot::saturation, "100" } };

    for (const auto& settings :
         { loudestSettings, loudestSettings + allOn,
           loudestSettings + Settings { { Slot::audition, "Filter" }, { Slot::filterSat, "on" } },
           loudestSettings + Settings { { Slot::audition, "Difference" }, { Slot::thresh, "-60" } } })
    {
        const auto output = render (settings, loud);
        EXPECT_TRUE (std::isfinite (levelDb (output)));
        // Only the second half counts, where a state that overflowed in the first would already
        // have silenced the output.
        EXPECT_GT (levelDb (output, 2048), farAboveFullScaleDb);
    }
}

TEST_F (Chain, SoundsAsItDidWhateverValuesThatAreNoNumbersAHostSends)
{
    const auto settings = allOn + Settings { { Slot::oversample, "2X" } };
    const auto expected = render (settings, voice);

    configure (processor, settings);
    prepare (processor);
    auto output = voice;

    for (int start = 0; start < output.getNumSamples(); start += 512)
    {
        // Blocks alternate between NaN and minus infinity, starting before the first audio. The
        // result must still match to the last bit, so not even a small drift is allowed.
        for (auto* parameter : processor.parameterList)
            parameter->setValueNotifyingHost (start % 1024 == 0 ? NAN : -INFINITY);

        processBlock (processor, slice (output, start, std::min (512, output.getNumSamples() - start)));
    }

    EXPECT_EQ (differenceDb (output, expected), identicalDb);
}

TEST_F (Chain, HoldsTheParametersRealValuesAfterAPreparation)
{
    const Settings settings { { Slot::thresh, "-50" }, { Slot::ratio, "8" }, { Slot::knee, "3" } };
    const auto quiet = silence (2, 8);

    // A short ramp, so that one step too many would be heard.
    prepare (processor);
    process (processor, quiet, 1);
    configure (processor, settings);
    // Two samples are meant to leave the move to the new settings barely begun or just ended. The
    // preparation then has to put the values on their targets with no steps left over, as in a
    // fresh instance.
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

    // No audio is played with these values, and they are gone before the next block. That block
    // must start from the settings, neither ramping from a threshold of 0 nor keeping the
    // lookahead's latency.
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

        // Judges the second half of the block, after the onset. There is no new preparation
        // between lengths, so damage done by one ramp would carry over into the next.
        ASSERT_LT (levelDb (process (processor, hiss), 256), levelDb (hiss) - 6.0) << "after a block of " << length;
    }
}

TEST_F (Chain, IsStableAtEveryHostRateWithTheEdgesAndTheHicutAnywhere)
{
    const auto input = noise (1, 4096);
    juce::Random random (3);

    for (const auto rate : { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 96000.0, 192000.0 })
    {
        // Prepared once per rate, so the filters carry their state through 40 jumps of the edges
        // and the high-cut. An unstable one would show as a rise in level.
        prepare (processor, rate, 1);

        for (int round = 0; round < 40; ++round)
        {
            // Rounds 0, 4, 8 and so on put all three near the top of their range at once, and the
            // others spread them at random.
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
    // The halves are equal, so quietFrom is both the start and the length: 24 blocks of 512, or
    // 12288 samples. The gain of 0.001 lowers the second half by 60 dB.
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

            // In the silent blocks the comma operator runs the filter for the sake of its state
            // and then yields 0. Each sample is read before it is overwritten, so expected can be
            // input and output at once.
            for (int channel = 0; channel < 2; ++channel)
                for (int i = start; i < start + blockSize; ++i)
                    expected.setSample (channel, i,
                                        isHeard
                                            ? filter.processSample (channel, expected.getSample (channel, i))
                                            : (filter.processSample (channel, expected.getSample (channel, i)), 0.0f));
        }

        // The limit is relative to the quiet half, so an error left over from the loud half cannot
        // hide behind the loud speech.
        EXPECT_LT (differenceDb (actual, expected, quietFrom), levelDb (expected, quietFrom) - 120.0) << rate << " Hz";
    }
}

TEST_F (Chain, AllocatesOnlyAfterAChangeOfQuality)
{
    auto audio = noise (2, 700);
    juce::Random random (5);

    const auto allocationsOfOneBlock = [&]
    {
        auto block = slice (audio, 0, 1 + random.nextInt (audio.getNumSamples()));
        juce::MidiBuffer noMidi;
        const auto before = allocationsOnThisThread();

        // Bypassed by the host, or not.
        if (random.nextBool())
            processor.processBlockBypassed (block, noMidi);
        else
            processor.processBlock (block, noMidi);

        return allocationsOnThisThread() - before;
    };

    prepare (processor);

    for (const auto* quality : { "4x", "1X" })
    {
        configure (processor, { { Slot::oversample, quality } });
        // A count above 0 here also shows that the counter notices the processor's allocations,
        // which gives the zeros below their meaning.
        EXPECT_GT (allocationsOfOneBlock(), 0);

        for (int block = 0; block < 300; ++block)
        {
            if (const auto slot = (Slot::Index) random.nextInt (Slot::count); slot != Slot::oversample)
                processor.parameter (slot).setValue (random.nextFloat());

            // Blocks are processed in place, so new noise keeps the output from being fed back 300
            // times. Its own allocation falls outside the counted stretch.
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
    // At 60 frames a second 800 samples make a frame, so these are three frames. Counted at the 4x
    // rate they would be twelve, and the fourth read below would not come back empty. At 0.1503
    // cycles a sample many phases are met, so a frame's largest sample lies close to the crest.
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
        // For the gain reduction, 10 dB over the threshold become 10 / 5 = 2 dB, which makes a
        // gain of -8 dB.
        EXPECT_NEAR (juce::Decibels::gainToDecibels (frame.back()), expectedDb, 0.1f);

        meter->readFrame (frame);
        EXPECT_TRUE (frame.empty());
    }
}

TEST_F (Chain, BypassComesInAtOnceAndGoesOutByHalvesEverySixtiethOfASecondBothOneBlockLate)
{
    constexpr auto rate = 48000.0, outputGain = 1.9952623; // +6 dB
    // Twenty blocks are 10240 samples or about 213 ms, long enough for the fade to end within one
    // pass.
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

    // The block right after the switch still plays at the output gain, and the next is unchanged
    // from its first sample on, with no fade.
    configure (processor, { { Slot::bypass, "on" } });
    EXPECT_LT (differenceDb (process (processor, firstBlockOf (tone)), firstBlockOf (processed)), -130.0);
    EXPECT_LT (differenceDb (process (processor, tone), tone), -130.0);

    configure (processor, { { Slot::bypass, "off" } });
    EXPECT_LT (differenceDb (process (processor, firstBlockOf (tone)), firstBlockOf (tone)), -130.0);

    // The fade lets go once it is below 0.001, after some 166 ms.
    const auto fadingBack = toneTimes (
        [=] (int i)
        {
            // The fade halves every 800 samples: at i = 799 it is 0.5 and the gain 1.995 to the
            // power of 0.5, about 1.41 or +3 dB; at i = 1599 it is 0.25 and the gain +4.5 dB. The
            // final step to +6 dB is smaller than 0.01 dB.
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

    // If nothing were removed, kept would equal the voice and the sum would prove nothing.
    EXPECT_GT (levelDb (removed), levelDb (voice) - 40.0);
    EXPECT_LT (differenceDb (sum, voice), -120.0);

    // Below 44.1 kHz the bypass would fade in, unless each preparation settles it.
    configure (processor, allOn + Settings { { Slot::audition, "Difference" }, { Slot::bypass, "on" } });
    prepare (processor, 32000.0);
    // Silence has the level identicalDb, the same value that the difference of two equal signals
    // has, so not one sample may sound.
    EXPECT_EQ (levelDb (process (processor, voice)), identicalDb);
}

TEST_F (Chain, FilterAuditionPlaysTheBandOfMidAndSideUndecodedAtTheOutputGain)
{
    // The same voice on both channels: all of it is mid, and the side is silent.
    const auto centred = generate (2, voice.getNumSamples(), [&] (int, int i) { return voice.getSample (0, i); });

    const auto band = render ({ { Slot::audition, "Filter" } }, centred);
    const auto midSide =
        render ({ { Slot::audition, "Filter" }, { Slot::msencode, "on" }, { Slot::output, "6" } }, centred);

    // Mid is (L + R) * 0.7071, which for equal channels is 1.4142 times either one; decoding would
    // undo that. With the output gain the factor is about 2.82, or +9 dB.
    constexpr auto midGain = 2.0 * 0.7071068 * 1.9952623; // encoded, never decoded, then +6 dB
    const auto expected =
        generate (2, voice.getNumSamples(),
                  [&] (int channel, int i) { return channel == 0 ? midGain * band.getSample (0, i) : 0.0; });

    EXPECT_GT (levelDb (band), levelDb (voice) - 40.0);
    EXPECT_LT (differenceDb (midSide, expected), -120.0);
}
