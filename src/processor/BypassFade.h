#pragma once

#include <cmath>

/** The soft bypass: a one-pole fade between 0, processing, and 1, bypassed, advanced once per oversampled sample.
    Every stage that runs it starts again from the block's first value. For one thread at a time.
*/
class BypassFade
{
public:
    /** Settles the fade at one end. */
    void prepare (double sampleRate, bool bypassed)
    {
        coefficient = 1.0f - std::pow (2.0f, -halvingsPerSecond / (float) sampleRate);
        value = bypassed ? 1.0f : 0.0f;
        beginBlock (bypassed);
    }

    void beginBlock (bool bypassed)
    {
        target = bypassed ? 1.0f : 0.0f;
        blockStartValue = value;
    }

    bool isSteady() const { return blockStartValue == target; }
    float getTarget() const { return target; }

    void rewind() { value = blockStartValue; }

    /** From 44.1 kHz up, the first step away from 0 is below the snap too. So the bypass engages at once and only
        fades out, and saved projects rely on that sound.
    */
    float advance()
    {
        value += (target - value) * coefficient;

        if (std::abs (value) < snapBelow)
            value = target;

        return value;
    }

private:
    static constexpr float halvingsPerSecond = 60.0f;
    static constexpr float snapBelow = 0.001f;

    float target = 0.0f;
    float value = 0.0f;
    float blockStartValue = 0.0f;
    float coefficient = 0.0f;
};
