#pragma once

#include "dsp/Filt.h"
#include "dsp/LinkwitzRiley.h"

#include <optional>
#include <vector>

namespace SCFilter
{
/** The band filter that the de-esser listens through: three fourth-order Linkwitz-Riley slopes at each edge, with
    edges that move sample by sample. Stacked slopes narrow a band, so each stage's cutoffs lie outside the edges asked
    for. For one thread at a time.
*/
class JuceFilterHard2 final : public Filt
{
public:
    using Filt::process;
    using Filt::processAutomated;

    /** An upper edge at the top of its range, 20 kHz, takes the low-pass out. */
    void setHz (bool highPass, float hz, int channel) override;

    /** Stage by stage, each a high-pass and then a low-pass, at the edges of setHz(). */
    float process (float sample, int channel) override;

    void processAutomated (float* data, int channel, int numSamples, ParamSmooth& lowEdge,
                           ParamSmooth& highEdge) override;

    void processBlock (float* const* data, int numSamples, ParamSmooth& lowEdge, ParamSmooth& highEdge) override;

    static constexpr int numStages = 3;

    /** Each slope is two sections in series, so an edge has six and a channel twelve: the lower edge's first. */
    static constexpr int numSections = 2 * 2 * numStages;

    /** The states of all sections of two channels, held as the steady form runs them: two sections of one stage for
        both channels to a row, so that a row is one vector of four. Section s of channel c is at row s / 2, column
        2 (s % 2) + c.
    */
    struct PairState
    {
        static constexpr int numRows = numSections / 2;

        alignas (16) float band[numRows][4] {};
        alignas (16) float low[numRows][4] {};
    };

private:
    void prepare() override;
    void processSteady (float* const* data, int numSamples, float lowEdge, float highEdge);

    float correctedEdge (Pass, float edge) const;
    float warpedCutoffAt (Pass, float edge) const;

    template <Pass>
    float processStage (float sample, const SectionCoefficients<float>&, int stage, int channel);

    template <Pass>
    void processEdge (float* data, int channel, int numSamples, ParamSmooth& edge,
                      std::vector<SectionCoefficients<float>>&);

    /** Per channel, the cutoffs of setHz(): the lower edge's and the upper's. */
    std::vector<std::array<SectionCoefficients<float>, 2>> edgeCoefficients;

    /** One entry per pair of channels; the only home of the filter's state. */
    std::vector<PairState> pairStates;

    /** One entry per sample, computed for channel 0 and used for every channel. */
    std::vector<SectionCoefficients<float>> lowerCoefficients, upperCoefficients;

    /** Two channels' samples side by side, with room for the steady form's run in and run out. */
    std::vector<float> frames;

    /** Where the edges ended in the last processBlock(). */
    std::optional<std::pair<float, float>> lastTargets;
};
} // namespace SCFilter
