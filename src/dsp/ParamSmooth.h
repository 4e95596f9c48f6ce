#pragma once

#include <functional>
#include <utility>

/** Carries one parameter into the signal chain: a straight ramp from the previous block's normalised value to this
    block's, mapped into the parameter's unit. For one thread at a time.
*/
class ParamSmooth
{
public:
    /** Turns a normalised ramp value into what next() returns. Never empty. */
    std::function<float (float)> mapping = [] (float normalised) { return normalised; };

    /** Starts a ramp that reaches the value in the given number of steps, at least 1. It starts at the previous
        target, however far that ramp was walked, so ramps never drift.
    */
    void setTarget (float value, int steps)
    {
        step = 1.0f / (float) steps;
        start = std::exchange (hasTarget, true) ? target : value;
        target = value;
    }

    /** Takes one step. The line carries on past the target: rewind before walking a ramp. */
    float next() { return mapping (((float) ++counter * (target - start)) * step + start); }

    void rewind() { counter = 0; }

    /** True while the ramp moves, and the first time it is asked. */
    bool isSmoothing() { return ! std::exchange (asked, true) || start != target; }

    /** Normalised, not mapped. */
    float getTarget() const { return target; }

private:
    bool hasTarget = false;
    bool asked = false;
    float start = 0.0f;
    float target = 0.0f;
    int counter = 0;
    float step = 1.0f / 512.0f;
};
