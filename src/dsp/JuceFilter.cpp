/*
 * Passes a sample through its channel's high-pass and then its low-pass, each with its own
 * coefficients and state. prepare() creates both sets, so setHz() and process() need it first.
 */
#include "dsp/JuceFilter.h"

#include <cmath>

namespace SCFilter
{
void JuceFilter::prepare()
{
    constexpr auto defaultCutoffHz = 2000.0f;
    const Edge fresh { coefficientsFor (defaultCutoffHz, sampleRate), {} };

    highPassFilters.assign ((std::size_t) numChannels, fresh);
    lowPassFilters.assign ((std::size_t) numChannels, fresh);
}

SectionCoefficients<float> JuceFilter::coefficientsFor (float cutoffHz, double rate)
{
    constexpr auto sqrt2 = std::numbers::sqrt2_v<float>;
    const auto g = (float) std::tan (std::numbers::pi * cutoffHz / rate);
    // A cutoff at a quarter of the rate gives g = 1, hence about 1, 2.414 and 0.293.
    return { g, sqrt2 + g, (float) (1.0 / (1.0 + sqrt2 * g + g * g)) };
}

void JuceFilter::setHz (bool highPass, float hz, int channel)
{
    getEdge (highPass ? Pass::high : Pass::low, channel).coefficients = coefficientsFor (hz, sampleRate);
}

float JuceFilter::process (float sample, int channel)
{
    // A bypassed edge's state stands still and resumes from its old samples.
    if (auto& edge = getEdge (Pass::high, channel); ! bypassHighPass)
        sample = edge.state.process<Pass::high> (sample, edge.coefficients);

    if (auto& edge = getEdge (Pass::low, channel); ! bypassLowPass)
        sample = edge.state.process<Pass::low> (sample, edge.coefficients);

    return sample;
}
} // namespace SCFilter
