#pragma once

#include <array>
#include <numbers>

namespace SCFilter
{
enum class Pass
{
    high,
    low
};

/** The coefficients of a Butterworth state-variable section. A Sample is a float, or a vector of them. */
template <typename Sample>
struct SectionCoefficients
{
    /** From the prewarped cutoff, tan (pi cutoff / rate). */
    static SectionCoefficients fromWarpedCutoff (float g)
    {
        const auto feedback = g + std::numbers::sqrt2_v<float>;
        return { g, feedback, 1.0f / (1.0f + g * feedback) };
    }

    Sample g, feedback, h;
};

/** The state of a fourth-order Linkwitz-Riley filter. The arithmetic is that of juce::dsp::LinkwitzRileyFilter, which
    runs only one channel at a time and takes no coefficients from outside. For one thread at a time.
*/
template <typename Sample>
struct LinkwitzRiley
{
    template <Pass pass>
    Sample process (Sample x, const SectionCoefficients<Sample>& c)
    {
        return section<pass> (section<pass> (x, c, s[0], s[1]), c, s[2], s[3]);
    }

    template <Pass pass>
    static Sample section (Sample x, const SectionCoefficients<Sample>& c, Sample& bandState, Sample& lowState)
    {
        const auto [high, low] = sectionOutputs (x, c, bandState, lowState);
        return pass == Pass::high ? high : low;
    }

    struct Outputs
    {
        Sample high, low;
    };

    /** One section with both of its outputs, for vectors whose lanes hold high-pass and low-pass sections alike. The
        input comes by reference: code built with and without AVX would pass a vector of eight by value differently.
    */
    static Outputs sectionOutputs (const Sample& x, const SectionCoefficients<Sample>& c, Sample& bandState,
                                   Sample& lowState)
    {
        const auto high = (x - c.feedback * bandState - lowState) * c.h;
        const auto band = c.g * high + bandState;
        const auto low = c.g * band + lowState;

        bandState = c.g * high + band;
        lowState = c.g * band + low;
        return { high, low };
    }

    std::array<Sample, 4> s {};
};
} // namespace SCFilter
