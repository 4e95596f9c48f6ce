#include "dsp/JuceFilter.h"

#include <cmath>

namespace SCFilter
{
void JuceFilter::prepare()
{
    constexpr auto defaultCutoffHz = 2000.0f;
    const Edge fresh { coefficientsFor (defaultCutoffHz), {} };

    highPassFilters.assign ((std::size_t) numChannels, fresh);
    lowPassFilters.assign ((std::size_t) numChannels, fresh);
}

SectionCoefficients<float> JuceFilter::coefficientsFor (float cutoffHz) const
{
    return SectionCoefficients<float>::fromWarpedCutoff ((float) std::tan (std::numbers::pi * cutoffHz / sampleRate));
}

void JuceFilter::setHz (bool highPass, float hz, int channel)
{
    getEdge (highPass ? Pass::high : Pass::low, channel).coefficients = coefficientsFor (hz);
}

float JuceFilter::process (float sample, int channel)
{
    if (auto& edge = getEdge (Pass::high, channel); ! bypassHighPass)
        sample = edge.state.process<Pass::high> (sample, edge.coefficients);

    if (auto& edge = getEdge (Pass::low, channel); ! bypassLowPass)
        sample = edge.state.process<Pass::low> (sample, edge.coefficients);

    return sample;
}
} // namespace SCFilter
