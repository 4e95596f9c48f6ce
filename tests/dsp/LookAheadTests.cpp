#include "dsp/LookAheadProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>

namespace
{
constexpr auto rate = 48000.0;
constexpr auto window = 96;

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
        const auto choice = random() % 8;
        const auto value = choice < 5 ? levels[choice] : std::uniform_real_distribution (0.0f, 1.0f) (random);
        gains.insert (gains.end(), 1 + random() % 300, value);

        for (auto n = random() % 50; n-- > 0;)
            gains.push_back (std::uniform_real_distribution (0.0f, 1.0f) (random));

        // Zeros of either sign close together, where only the choice between equal values tells them apart.
        for (auto n = random() % 4 == 0 ? random() % 20 : 0; n-- > 0;)
            gains.push_back (random() % 3 == 0 ? 0.25f : random() % 2 == 0 ? 0.0f : -0.0f);
    }

    gains.resize (numSamples);
    return gains;
}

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

        for (const auto resetAt : { gains.size(), gains.size() / 3 })
        {
            minimum.reset();
            auto expected = searchedMinima ({ gains.begin(), gains.begin() + (std::ptrdiff_t) resetAt }, width);
            const auto rest = searchedMinima ({ gains.begin() + (std::ptrdiff_t) resetAt, gains.end() }, width);
            expected.insert (expected.end(), rest.begin(), rest.end());

            auto result = gains;

            for (std::size_t start = 0, block = 0; start < result.size(); ++block)
            {
                if (start == resetAt)
                    minimum.reset();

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
    gains[10] = 0.1f;
    const auto result = lookAheadGains (gains);

    EXPECT_EQ (result[9], 1.0f);
    EXPECT_GT (result[10], 0.99f);
    EXPECT_NEAR (result[10 + window - 1], 0.1f, 0.01f);
    EXPECT_EQ (result[10 + window], 0.1f);
    EXPECT_NEAR (result.back(), 1.0f, 1e-5f);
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
        for (auto& gain : gains)
            gain = ++sample % period == 0 ? floor = std::nextafter (floor, 1.0f) : 1.0f;

        stage.processGains (gains.data(), 0, blockSize);
    }

    EXPECT_NEAR (gains.back(), floor, 1e-6f);

    std::ranges::fill (gains, 1.0f);
    stage.processGains (gains.data(), 0, blockSize);
    EXPECT_GT (gains[2 * window], 0.999f);
}

TEST (LookAhead, KeepsItsDelayedAudioOnlyThroughAnIdenticalPreparation)
{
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
