/*
 * Runs a second-order section in one of four forms, which share the fields of State but keep
 * different values in them, so the form can change cleanly only along with reset().
 */
#include "dsp/Biquad.h"

#include <cmath>

bool Biquad::reset (double)
{
    state = {};
    return true;
}

double Biquad::processAudioSample (double x)
{
    const auto flushed = [] (double y) { return std::abs (y) < underflowBound ? 0.0 : y; };
    const auto& c = coefficients;
    // Copies, because each form computes its new state from the old values.
    const auto [x1, x2, y1, y2] = state;

    switch (form)
    {
        case Form::directI:
        {
            const auto y = flushed (c.a0 * x + c.a1 * x1 + c.a2 * x2 - c.b1 * y1 - c.b2 * y2);
            state = { x, x1, y, y1 };
            return y;
        }

        case Form::directII:
        {
            // Here x1 and x2 hold the last two values of w, not of the input.
            const auto w = x - c.b1 * x1 - c.b2 * x2;
            state = { w, x1, y1, y2 };
            return flushed (c.a0 * w + c.a1 * x1 + c.a2 * x2);
        }

        case Form::transposedDirectI:
        {
            const auto w = x + y1;
            state = { x2 + c.a1 * w, c.a2 * w, y2 - c.b1 * w, -c.b2 * w };
            return flushed (c.a0 * w + x1);
        }

        case Form::transposedDirectII:
        {
            // The flushed output is also what feeds back into the state.
            const auto y = flushed (c.a0 * x + x1);
            state = { c.a1 * x - c.b1 * y + x2, c.a2 * x - c.b2 * y, y1, y2 };
            return y;
        }
    }

    return x;
}
