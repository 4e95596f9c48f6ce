#include "processor/GUIMeterValueTimer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Frame = std::vector<float>;
using Mode = GUIMeterValueTimer::Mode;

/** One channel, with frames of two samples in a ring of two. */
struct Meter : GUIMeterValueTimer
{
    explicit Meter (Mode modeToUse) : GUIMeterValueTimer (modeToUse) { prepareToPlay (120.0, 2, 1, 60.0); }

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

    EXPECT_EQ (peak.read (6), (Frame { 0.5f, 0.3f, -1, -1, 0, 0 }));
    EXPECT_EQ (minimum.read (6), (Frame { 0.1f, 0.2f, -1, -1, 1e10f, 1e10f }));
}

TEST (MeterCollector, NeverLosesAPeakToASlowReader)
{
    Meter meter (Mode::peak);
    meter.feed ({ 0.1f, 0.1f, 0.2f, 0.2f, 0.3f, 0.9f, 0.3f, 0.3f });
    EXPECT_EQ (meter.read (1), Frame { 0.1f });

    meter.feed ({ 0.4f, 1.0f });
    EXPECT_EQ (meter.read (3), (Frame { 0.2f, 0.9f, -1 }));
}

TEST (MeterCollector, ShowsNeitherNaNNorInfinity)
{
    Meter meter (Mode::peak);
    meter.feed ({ 0.5f, NAN, INFINITY, 0.5f });
    EXPECT_EQ (meter.read (2), (Frame { 0.5f, 0.0f }));
}

TEST (MeterCollector, DropsWhatItHoldsOnRequest)
{
    Meter meter (Mode::peak);
    meter.feed ({ 0.9f, 0.9f, 0.9f });
    meter.requestReset();
    EXPECT_EQ (meter.read (1), Frame { -1 });

    meter.feed ({ 0.1f, 0.1f });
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
