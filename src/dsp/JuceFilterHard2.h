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

    /** The states of all sections of two channels, section s of channel c at [s][c]. Every form reads it in place: a
        row of the four-lane form is two sections, one of the eight-lane form two such pairs six sections apart.
    */
    struct PairState
    {
        alignas (32) float band[numSections][2] {};
        alignas (32) float low[numSections][2] {};
    };

    /** The vectors that the steady form runs on: four lanes on any processor, eight where it has AVX. Both give the
        same bits.
    */
    enum class SteadyForm
    {
        fourLanes,
        eightLanes
    };

    /** The widest form this processor runs, which a new filter takes. */
    static SteadyForm widestSteadyForm();

    /** A form wider than widestSteadyForm() falls back to it. */
    void setSteadyForm (SteadyForm form);
    SteadyForm getSteadyForm() const { return steadyForm; }

private:
    void prepare() override;
    void processSteady (float* const* data, int numSamples, float lowEdge, float highEdge);

    float correctedEdge (Pass, float edge) const;
    float warpedCutoffAt (Pass, float edge) const;

    template <Pass>
    static float processStage (PairState&, float sample, const SectionCoefficients<float>&, int stage, int channel);

    template <Pass>
    void processEdge (float* data, int channel, int numSamples, ParamSmooth& edge,
                      std::vector<SectionCoefficients<float>>&);

    /** Per channel, the cutoffs of setHz(): the lower edge's and the upper's. */
    std::vector<std::array<SectionCoefficients<float>, 2>> edgeCoefficients;

    /** One entry per pair of channels; the only home of the filter's state. */
    std::vector<PairState> pairStates;

    /** One entry per sample, computed for channel 0 and used for every channel. */
    std::vector<SectionCoefficients<float>> lowerCoefficients, upperCoefficients;

    /** Two channels' samples side by side, with room for the four-lane form's run in and run out. */
    std::vector<float> frames;

    /** Where the edges ended in the last processBlock(). */
    std::optional<std::pair<float, float>> lastTargets;

    SteadyForm steadyForm = widestSteadyForm();
};
} // namespace SCFilter
