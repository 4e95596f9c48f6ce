#pragma once

#include "dsp/JuceFilterHard.h"

#include <optional>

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

    void processBlock (float* const* data, int numSamples, ParamSmooth& lowEdge, ParamSmooth& highEdge) override;

private:
    void prepare() override;
    void processSteady (float* const* data, int numSamples, float lowEdge, float highEdge);

    float correctedEdge (Pass, float edge) const;
    float warpedCutoffAt (Pass, float edge) const;

    template <Pass>
    void processEdge (float* data, int channel, int numSamples, ParamSmooth& edge,
                      std::vector<SectionCoefficients<float>>&);

    /** One entry per sample, computed for channel 0 and used for every channel. */
    std::vector<SectionCoefficients<float>> lowerCoefficients, upperCoefficients;

    /** Where the edges ended in the last processBlock(). */
    std::optional<std::pair<float, float>> lastTargets;
};
} // namespace SCFilter
