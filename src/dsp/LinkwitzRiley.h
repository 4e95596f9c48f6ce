#pragma once

#include <cmath>
#include <numbers>

namespace SCFilter
{
enum class Pass
{
    high,
    low
};

/** The coefficients of a Butterworth state-variable section. */
struct SectionCoefficients
{
    /** From the prewarped cutoff, tan (pi cutoff / rate). */
    static SectionCoefficients fromWarpedCutoff (float g)
    {
        const auto feedback = g + std::numbers::sqrt2_v<float>;
        return { g, feedback, 1.0f / (1.0f + g * feedback) };
    }

    float g, feedback, h;
};

/** The state of a fourth-order Linkwitz-Riley filter. The arithmetic is that of juce::dsp::LinkwitzRileyFilter, which
    takes no coefficients from outside and so cannot share them between stages. For one thread at a time.
*/
struct LinkwitzRiley
{
    template <Pass pass>
    float process (float x, const SectionCoefficients& c)
    {
        return section<pass> (section<pass> (x, c, s1, s2), c, s3, s4);
    }

    template <Pass pass>
    static float section (float x, const SectionCoefficients& c, float& bandState, float& lowState)
    {
        const auto high = (x - c.feedback * bandState - lowState) * c.h;
        const auto band = c.g * high + bandState;
        const auto low = c.g * band + lowState;

        bandState = c.g * high + band;
        lowState = c.g * band + low;
        return pass == Pass::high ? high : low;
    }

    float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;
};
} // namespace SCFilter
