#include "dsp/LookAheadProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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
} // namespace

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
