#pragma once

#include "dsp/JuceFilterHard.h"

namespace SCFilter
{
/** The band filter that the de-esser listens through: three stages, with edges that move sample by sample. Stacked
    slopes narrow a band, so each stage's cutoffs lie outside the edges asked for. For one thread at a time.
*/
class JuceFilterHard2 final : public Cascade<3>
{
public:
    using Filt::processAutomated;

    /** An upper edge at the top of its range, 20 kHz, takes the low-pass out. */
    void setHz (bool highPass, float hz, int channel) override;

    void processAutomated (float* data, int channel, int numSamples, ParamSmooth& lowEdge,
                           ParamSmooth& highEdge) override;

private:
    void prepare() override;

    float correctedEdge (Pass, float edge) const;
    SectionCoefficients coefficientsAt (Pass, float edge) const;

    template <Pass>
    void processEdge (float* data, int channel, int numSamples, ParamSmooth& edge, std::vector<SectionCoefficients>&);

    /** One entry per sample, computed for channel 0 and used for every channel. */
    std::vector<SectionCoefficients> lowerCoefficients, upperCoefficients;
};
} // namespace SCFilter
