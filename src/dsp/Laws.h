#pragma once

#include <algorithm>
#include <cmath>

/** A logarithmic scale between a normalised value and a frequency. Stateless: any thread. */
struct FrequencyLaw
{
    float logOfLowestHz;
    float logOfSpan;

    float toHz (float normalised) const { return std::exp (normalised * logOfSpan + logOfLowestHz); }

    /** Not limited: a frequency off the scale gives a value outside 0..1. */
    float toNormalised (float hz) const { return (std::log (hz) - logOfLowestHz) / logOfSpan; }
};

/** A power curve between a normalised value and a time. Stateless: any thread. */
struct TimeLaw
{
    float shortestMs;
    float spanMs;
    float exponent;

    /** A ramp down to 0 can end a rounding error below it, where the power is not a number: hence the limit. */
    float toMs (float normalised) const
    {
        return shortestMs + spanMs * std::pow (std::clamp (normalised, 0.0f, 1.0f), exponent);
    }

    float toNormalised (float ms) const
    {
        return std::pow (std::clamp ((ms - shortestMs) / spanMs, 0.0f, 1.0f), 1.0f / exponent);
    }
};

// The spans are differences of single-precision logarithms, so that 20 kHz maps to exactly 1.
inline constexpr FrequencyLaw bandEdgeLaw { 6.9077554f, 2.9957318f }; // 1 to 20 kHz
inline constexpr FrequencyLaw hicutLaw { 8.0063677f, 1.8971195f };    // 3 to 20 kHz

inline constexpr TimeLaw attackLaw { 0.0f, 30.0f, 1.4142135f }; // 0 to 30 ms
inline constexpr TimeLaw releaseLaw { 1.0f, 119.0f, 1.795f };   // 1 to 120 ms

/** Holds a cutoff just below half the sample rate, beyond which our filters' recursions no longer decay. */
inline float limitCutoffHz (float cutoffHz, double sampleRate)
{
    constexpr auto highestFractionOfRate = 0.4999f;
    return std::min (cutoffHz, highestFractionOfRate * (float) sampleRate);
}
