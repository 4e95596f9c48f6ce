#pragma once

#include "dsp/IAudioSignalProcessor.h"

/** (a0 + a1 z^-1 + a2 z^-2) / (1 + b1 z^-1 + b2 z^-2), and how AudioFilter blends it: c0 wet, d0 dry. */
struct BiquadCoefficients
{
    double a0 = 1.0, a1 = 0.0, a2 = 0.0;
    double b1 = 0.0, b2 = 0.0;
    double c0 = 1.0, d0 = 0.0;
};

/** A second-order section in any of the four classic structures. For one thread at a time. */
class Biquad : public IAudioSignalProcessor
{
public:
    enum class Form
    {
        directI,
        directII,
        transposedDirectI,
        transposedDirectII
    };

    bool reset (double) override;
    double processAudioSample (double x) override;
    bool canProcessAudioFrame() override { return false; }

    BiquadCoefficients coefficients;
    Form form = Form::directI; ///< Any other value passes the samples through.

private:
    struct State
    {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };

    State state;
};
