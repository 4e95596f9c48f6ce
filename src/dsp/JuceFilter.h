#pragma once

#include "dsp/Filt.h"
#include "dsp/LinkwitzRiley.h"

#include <vector>

namespace SCFilter
{
/** A band filter with one fourth-order Linkwitz-Riley slope at each edge. For one thread at a time. */
class JuceFilter final : public Filt
{
public:
    using Filt::process;

    /** The cutoff must lie below half the sample rate. */
    void setHz (bool highPass, float hz, int channel) override;
    float process (float sample, int channel) override;

    /** Rounded as juce::dsp::LinkwitzRileyFilter rounds them, so that a cutoff set here sounds exactly as there. */
    static SectionCoefficients<float> coefficientsFor (float cutoffHz, double rate);

private:
    struct Edge
    {
        SectionCoefficients<float> coefficients;
        LinkwitzRiley<float> state;
    };

    void prepare() override;

    Edge& getEdge (Pass pass, int channel)
    {
        return (pass == Pass::high ? highPassFilters : lowPassFilters)[(std::size_t) channel];
    }

    std::vector<Edge> highPassFilters;
    std::vector<Edge> lowPassFilters;
};
} // namespace SCFilter
