/*
 * Checks the look-ahead stage, which turns a row of gains into one that eases down before each dip
 * arrives. The expected values come from plain versions written here: a search for the lowest gain
 * in the window, then two smoothing stages, then a limit by the delayed gain. Most comparisons are
 * of bits, over blocks of uneven length, so both the arithmetic and the state kept between blocks
 * have to agree. Further tests cover a single dip, a very long run and what happens to delayed
 * audio when the stage is prepared again.
 */
#include "dsp/LookAheadProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>

namespace
{
constexpr auto rate = 48000.0;
// 96 samples are 2 ms at the rate above.
constexpr auto window = 96;

// Takes the gains by value because the stage works in place. The whole row goes through as one
// block of a newly prepared stage.
std::vector<float> lookAheadGains (std::vector<float> gains)
{
    LookAheadProcessor stage;
    stage.prepare (rate, 1, (int) gains.size());
    stage.processGains (gains.data(), 0, (int) gains.size());
    return gains;
}

/** The latest of the lowest of the last `width` gains, by a plain search back from each sample. */
std::vector<float> searchedMinima (const std::vector<float>& gains, std::size_t width)
{
    std::vector<float> minima;

    for (std::size_t i = 0; i < gains.size(); ++i)
    {
        auto minimum = gains[i];

        // With a width of 3 at sample 5, j takes 4 and then 3, which makes three gains with sample
        // 5 itself. At the start it stops at sample 0. The strict comparison keeps the later of
        // two equal gains, which decides between 0 and -0. The width has to be at least 1, or
        // width - 1 wraps round.
        for (auto j = i; j-- > i - std::min (i, width - 1);)
            if (gains[j] < minimum)
                minimum = gains[j];

        minima.push_back (minimum);
    }

    return minima;
}

/** Plateaus of random length, steps to and from silence, zeros of both signs and a few gains above 1. */
std::vector<float> gainsWithPlateaus (std::mt19937& random, std::size_t numSamples)
{
    const float levels[] { 1.0f, 0.0f, -0.0f, 0.5f, 1.5f };
    std::vector<float> gains;

    while (gains.size() < numSamples)
    {
        // Five of the eight choices pick a fixed level, and the other three a random one.
        const auto choice = random() % 8;
        const auto value = choice < 5 ? levels[choice] : std::uniform_real_distribution (0.0f, 1.0f) (random);
        gains.insert (gains.end(), 1 + random() % (random() % 4 == 0 ? 1500 : 300), value);

        for (auto n = random() % 50; n-- > 0;)
            gains.push_back (std::uniform_real_distribution (0.0f, 1.0f) (random));

        // Zeros of either sign close together, where only the choice between equal values tells them apart.
        for (auto n = random() % 4 == 0 ? random() % 20 : 0; n-- > 0;)
            gains.push_back (random() % 3 == 0 ? 0.25f : random() % 2 == 0 ? 0.0f : -0.0f);
    }

    // The last plateau may run past the end, so the row is cut to the length asked for.
    gains.resize (numSamples);
    return gains;
}

/** The whole stage by its plain recursions, one sample at a time after a reset. */
std::vector<float> recursedLookAhead (const std::vector<float>& gains)
{
    constexpr auto samplesPerMs = (float) (rate / 1000.0);
    // The attack time is 0.4 ms, or 19.2 samples, after which 0.316 of the distance is left; that
    // makes each step about 0.058 of the way. The release takes 12.8 samples, with steps of about
    // 0.086.
    const auto attack = 1.0f - std::pow (0.316f, 1.0f / (0.4f * samplesPerMs));
    const auto release = 1.0f - std::pow (0.316f, 1.0f / (0.26666668f * samplesPerMs));
    const auto approach = [&] (float value, float target)
    { return value + (target - value) * (value > target ? attack : release); };

    constexpr auto delay = (std::size_t) window;
    auto result = searchedMinima (gains, delay);
    auto stage1 = 1.0f, stage2 = 1.0f;

    for (std::size_t i = 0; i < result.size(); ++i)
    {
        const auto minimum = result[i];
        // Going down, the first stage takes two attack steps per sample: from 1 towards 0 it
        // reaches about 0.942 and then 0.887. Going up, it jumps straight to the minimum, and only
        // the second stage smooths the rise.
        stage1 = stage1 > minimum ? approach (approach (stage1, minimum), minimum) : minimum;
        stage2 = approach (stage2, stage1);
        // The limit by the gain from 96 samples ago makes sure that the result is never above the
        // gain of the audio coming out now. Until the delay has filled, that gain counts as 1.
        result[i] = std::min (stage2, i < delay ? 1.0f : gains[i - delay]);
    }

    return result;
}

// Comparing the floats themselves would take 0 and -0 for equal.
std::vector<std::uint32_t> bitsOf (const std::vector<float>& values)
{
    std::vector<std::uint32_t> bits;
    std::ranges::transform (values, std::back_inserter (bits),
                            [] (float x) { return std::bit_cast<std::uint32_t> (x); });
    return bits;
}
} // namespace

TEST (LookAhead, TakesTheExactMinimumOfTheWindowInBlocksOfAnyLength)
{
    std::mt19937 random (11);

    for (const std::size_t width : { 1u, 2u, 89u, 96u })
    {
        // Run lengths of one, just below, at and above the window, and odd lengths past several windows.
        const std::size_t blockSizes[] { 1, 2, 3, width - 1, width, width + 1, 7, 2 * width + 5, 511, 1 };
        const auto gains = gainsWithPlateaus (random, 20000);

        LookAheadProcessor::WindowedMinimum minimum;
        minimum.prepare ((int) width);

        // The first pass has no reset within the row; the second has one at sample 6666.
        for (const auto resetAt : { gains.size(), gains.size() / 3 })
        {
            minimum.reset();
            // After a reset no earlier gain may count, so the two parts are searched separately
            // and joined. In the first pass the second part is empty.
            auto expected = searchedMinima ({ gains.begin(), gains.begin() + (std::ptrdiff_t) resetAt }, width);
            const auto rest = searchedMinima ({ gains.begin() + (std::ptrdiff_t) resetAt, gains.end() }, width);
            expected.insert (expected.end(), rest.begin(), rest.end());

            auto result = gains;

            for (std::size_t start = 0, block = 0; start < result.size(); ++block)
            {
                if (start == resetAt)
                    minimum.reset();

                // The third limit ends a block exactly at the reset, so that the loop meets start
                // == resetAt. For a width of 1, the entry width - 1 gives a block of length 0,
                // which has to change nothing.
                const auto length = std::min ({ blockSizes[block % std::size (blockSizes)], result.size() - start,
                                                start < resetAt ? resetAt - start : result.size() });
                minimum.process (result.data() + start, length);
                start += length;
            }

            EXPECT_EQ (bitsOf (result), bitsOf (expected)) << "window " << width << ", reset at " << resetAt;
        }
    }
}

TEST (LookAhead, HasEasedInADipByTheTimeItsSampleComesOut)
{
    std::vector<float> gains (400, 1.0f);
    // The dip enters at sample 10 and its audio leaves at 106. The gain starts to fall at 10, by
    // less than 0.01, and is close to 0.1 at 105. At 106 the dip has left the window and smoothing
    // alone would already be rising, so the exact 0.1 comes from the limit by the delayed gain.
    gains[10] = 0.1f;
    const auto result = lookAheadGains (gains);

    EXPECT_EQ (result[9], 1.0f);
    EXPECT_GT (result[10], 0.99f);
    EXPECT_NEAR (result[10 + window - 1], 0.1f, 0.01f);
    EXPECT_EQ (result[10 + window], 0.1f);
    EXPECT_NEAR (result.back(), 1.0f, 1e-5f);
}

TEST (LookAhead, GivesEachChannelWhatItsPlainRecursionsGive)
{
    constexpr std::size_t blockSize = 512, blockSizes[] { 1, 511, 512, 95, 97, 3, 200 };
    std::mt19937 random (104);
    std::vector<float> gains[2];

    // As the gain computers give them: no -0, where the final minimum's choice between equal zeros is not ours.
    for (auto& channel : gains)
        std::ranges::transform (gainsWithPlateaus (random, 30000), std::back_inserter (channel),
                                [] (float gain) { return std::abs (gain); });

    // Both forms run on the same first channel, so the two-channel form has to match the plain
    // recursions without any mixing between its channels.
    LookAheadProcessor stereo, mono;
    stereo.prepare (rate, 2, blockSize);
    mono.prepare (rate, 1, blockSize);
    std::vector<float> stereoResult[] { gains[0], gains[1] };
    auto monoResult = gains[0];

    for (std::size_t start = 0, block = 0; start < monoResult.size(); ++block)
    {
        const auto length = std::min (blockSizes[block % std::size (blockSizes)], monoResult.size() - start);
        float* rows[] { stereoResult[0].data() + start, stereoResult[1].data() + start };
        stereo.processGains (rows, (int) length);
        mono.processGains (monoResult.data() + start, 0, (int) length);
        start += length;
    }

    EXPECT_EQ (bitsOf (stereoResult[0]), bitsOf (recursedLookAhead (gains[0])));
    EXPECT_EQ (bitsOf (stereoResult[1]), bitsOf (recursedLookAhead (gains[1])));
    EXPECT_EQ (bitsOf (monoResult), bitsOf (recursedLookAhead (gains[0])));
}

TEST (LookAhead, StaysExactAfterMoreSamplesThanAFloatCanCount)
{
    // A floor that creeps upwards keeps any gain from being a new minimum, for 2^24 samples and more.
    constexpr auto blockSize = 4096, numBlocks = 4200, period = 50;

    LookAheadProcessor stage;
    stage.prepare (rate, 1, blockSize);

    std::vector<float> gains (blockSize);
    auto floor = 0.01f;

    for (int block = 0, sample = 0; block < numBlocks; ++block)
    {
        // The assignment inside the condition raises the floor by the smallest possible step and
        // gives the new value to the gain as well. Over the whole run it only climbs from 0.01 to
        // about 0.0103.
        for (auto& gain : gains)
            gain = ++sample % period == 0 ? floor = std::nextafter (floor, 1.0f) : 1.0f;

        stage.processGains (gains.data(), 0, blockSize);
    }

    // The last sample is itself a floor value, but the window still holds an older one that is
    // slightly lower, so the result is near the floor and not equal to it.
    EXPECT_NEAR (gains.back(), floor, 1e-6f);

    std::ranges::fill (gains, 1.0f);
    stage.processGains (gains.data(), 0, blockSize);
    // The last floor value leaves the window within 96 samples, and the release has about as many
    // again to climb back. A stage that lost count of its positions could hold on to the old
    // minimum.
    EXPECT_GT (gains[2 * window], 0.999f);
}

TEST (LookAhead, KeepsItsDelayedAudioOnlyThroughAnIdenticalPreparation)
{
    // The first call stores 96 ones, as many as the delay holds, and the second brings out what is
    // still stored. Preparing again with the same block size of 128 has to keep the ones; a size
    // of 256 has to clear them to zeros.
    for (const auto& [blockSize, expected] : { std::pair (128, 1.0f), std::pair (256, 0.0f) })
    {
        LookAheadProcessor stage;
        std::vector<float> audio (window, 1.0f);

        stage.prepare (rate, 1, 128);
        stage.delayAudio (audio.data(), 0, window);
        stage.prepare (rate, 1, blockSize);
        stage.delayAudio (audio.data(), 0, window);

        EXPECT_EQ (audio, std::vector<float> (window, expected));
    }
}
