/*
 * Feeds samples to the meter's collector and reads back frames, each with one value per channel:
 * the largest or the smallest magnitude of its stretch of samples. Blocks go in through readBlock
 * and frames come out through readFrame, at their own pace, with a ring between them. A read with
 * nothing new gives an empty frame at first and the mode's resting value later.
 */
#include "processor/GUIMeterValueTimer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using Frame = std::vector<float>;
using Mode = GUIMeterValueTimer::Mode;

/** One channel, with frames of two samples in a ring of two. */
struct Meter : GUIMeterValueTimer
{
    // 120 positions a second at 60 frames a second make the two positions of a frame.
    explicit Meter (Mode modeToUse) : GUIMeterValueTimer (modeToUse) { prepareToPlay (120.0, 2, 1, 60.0); }

    // With a step of 2 only samples 0, 2, 4 and so on count, though the length passed on is that
    // of the whole block.
    void feed (const std::vector<float>& samples, int step = 1)
    {
        const auto* channel = samples.data();
        readBlock (&channel, (int) samples.size(), step);
    }

    /** The next frames, with -1 for a read that gave nothing. */
    Frame read (int numReads)
    {
        Frame values, frame;

        for (int i = 0; i < numReads; ++i)
        {
            readFrame (frame);
            values.push_back (frame.empty() ? -1.0f : frame.front());
        }

        return values;
    }
};
} // namespace

TEST (MeterCollector, GivesItsFramesThenNothingThenLetsTheMeterFall)
{
    Meter peak (Mode::peak), minimum (Mode::minimum);

    for (auto* meter : { &peak, &minimum })
        meter->feed ({ 0.1f, 9.0f, -0.5f, 9.0f, 0.3f, 9.0f, 0.2f, 9.0f }, 2);

    // The 9.0s are stepped over, which leaves the frames { 0.1, -0.5 } and { 0.3, 0.2 }. Two empty
    // reads follow, then the resting value: 0 for a peak, 1e10 for a minimum.
    EXPECT_EQ (peak.read (6), (Frame { 0.5f, 0.3f, -1, -1, 0, 0 }));
    EXPECT_EQ (minimum.read (6), (Frame { 0.1f, 0.2f, -1, -1, 1e10f, 1e10f }));
}

TEST (MeterCollector, NeverLosesAPeakToASlowReader)
{
    Meter meter (Mode::peak);
    meter.feed ({ 0.1f, 0.1f, 0.2f, 0.2f, 0.3f, 0.9f, 0.3f, 0.3f });
    EXPECT_EQ (meter.read (1), Frame { 0.1f });

    meter.feed ({ 0.4f, 1.0f });
    // 0.1 and 0.2 fill the ring, so the frames of 0.9 and 0.3 find no room and have to be folded
    // into one that keeps 0.9. The later 1.0 is not ready to be read yet.
    EXPECT_EQ (meter.read (3), (Frame { 0.2f, 0.9f, -1 }));
}

TEST (MeterCollector, ShowsNeitherNaNNorInfinity)
{
    Meter meter (Mode::peak);
    meter.feed ({ 0.5f, NAN, INFINITY, 0.5f });
    // NaN is passed over and leaves 0.5, while infinity turns its whole frame into 0, the 0.5
    // beside it included.
    EXPECT_EQ (meter.read (2), (Frame { 0.5f, 0.0f }));
}

TEST (MeterCollector, DropsWhatItHoldsOnRequest)
{
    Meter meter (Mode::peak);
    meter.feed ({ 0.9f, 0.9f, 0.9f });
    meter.requestReset();
    EXPECT_EQ (meter.read (1), Frame { -1 });

    meter.feed ({ 0.1f, 0.1f });
    // The third 0.9 had begun a frame. Had the reset kept it, 0.9 would come out here.
    EXPECT_EQ (meter.read (1), Frame { 0.1f });
}

TEST (MeterCollector, ShowsNoSignalBeforeItIsPrepared)
{
    GUIMeterValueTimer meter (Mode::peak);
    Frame frame { 1.0f };

    meter.requestReset();
    meter.readFrame (frame);
    EXPECT_EQ (frame, (Frame { 0.0f, 0.0f }));
}

TEST (MeterCollector, KeepsTheExtremeOfLongFramesAtEveryStep)
{
    // 800 positions a frame, fed out of step with any lane width, with magnitudes that are not numbers or infinite.
    constexpr auto rate = 48000.0, framesPerSecond = 60.0;
    constexpr auto positionsPerFrame = 800, numFrames = 5, numChannels = 2, lead = 3;

    std::mt19937 random (11);
    std::uniform_real_distribution<float> level (-0.9f, 0.9f);
    std::uniform_int_distribution<int> oddity (0, 100);

    for (const auto mode : { Mode::peak, Mode::minimum })
    {
        for (const auto step : { 1, 2, 16 })
        {
            const auto numSamples = (lead + numFrames * positionsPerFrame) * step;
            std::vector<std::vector<float>> channels (numChannels, std::vector<float> ((std::size_t) numSamples));

            for (auto& channel : channels)
            {
                for (auto& sample : channel)
                {
                    const auto kind = oddity (random);
                    sample = kind == 0 ? NAN : kind == 1 ? -0.0f : level (random);
                }
            }

            // Position 401 of frame 3: a peak has to show 0 for that frame, while a minimum is
            // unaffected.
            channels[1][(std::size_t) (3 * positionsPerFrame + 401) * (std::size_t) step] = -INFINITY;

            // Each frame's extreme, folded one position at a time.
            const auto expected = [&] (int channel, int frame)
            {
                auto kept = mode == Mode::peak ? 0.0f : 1.0e10f;

                for (int position = frame * positionsPerFrame; position < (frame + 1) * positionsPerFrame; ++position)
                {
                    const auto magnitude = std::abs (channels[(std::size_t) channel][(std::size_t) (position * step)]);

                    if (! std::isnan (magnitude))
                        kept = mode == Mode::peak ? std::max (kept, magnitude) : std::min (kept, magnitude);
                }

                return mode == Mode::peak && std::isinf (kept) ? 0.0f : kept;
            };

            GUIMeterValueTimer meter (mode);
            meter.prepareToPlay (rate, numSamples / step, numChannels, framesPerSecond);

            const float* rows[] { channels[0].data(), channels[1].data() };
            meter.readBlock (rows, lead * step, step);

            // Positions lie step samples apart, so the rows move on by lead * step. The first
            // frame then needs 797 more positions, an odd number that no even lane width divides.
            const float* rest[] { rows[0] + lead * step, rows[1] + lead * step };
            meter.readBlock (rest, numSamples - lead * step, step);

            Frame frame;

            for (int i = 0; i < numFrames; ++i)
            {
                meter.readFrame (frame);
                ASSERT_EQ (frame.size(), (std::size_t) numChannels);

                for (int channel = 0; channel < numChannels; ++channel)
                    EXPECT_EQ (frame[(std::size_t) channel], expected (channel, i))
                        << "frame " << i << ", channel " << channel << ", step " << step;
            }
        }
    }
}
