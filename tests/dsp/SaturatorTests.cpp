#include "dsp/SaturationProcessor.h"

#include <gtest/gtest.h>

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
