#include "dsp/JuceFilterHard2.h"

#include "dsp/Laws.h"

namespace SCFilter
{
namespace
{
/** The rate that the two curves below were fitted at. */
constexpr auto referenceRate = 44100.0;

double lowerCutoffAtReferenceRate (double hz)
{
    return ((7.0504862531e-10 * hz + 6.13333020042794e-06) * hz + 0.5114601297258901) * hz + 176.59932634897996;
}

double upperCutoffAtReferenceRate (double hz)
{
    if (hz >= 13785.049)
        return hz + 1255.85706185;

    return ((-2.88424855213e-09 * hz + 7.3624014435003e-07) * hz + 1.6239621072857062) * hz + 70.00576199404895;
}

/** What the curves give way to as the rate rises and the filters' frequency warping fades. */
constexpr auto lowerCutoffFactor = 0.6;
constexpr auto upperCutoffFactor = 1.667;
} // namespace

void JuceFilterHard2::prepare()
{
    Cascade::prepare();
    lowerCoefficients.resize ((std::size_t) blockSize);
    upperCoefficients.resize ((std::size_t) blockSize);
}

/** The stages' cutoff for an edge, both on the normalised scale. The result may lie outside 0..1. */
float JuceFilterHard2::correctedEdge (Pass pass, float edge) const
{
    const double hz = bandEdgeLaw.toHz (edge);
    const auto fittedHz = pass == Pass::high ? lowerCutoffAtReferenceRate (hz) : upperCutoffAtReferenceRate (hz);
    const auto unwarpedHz = hz * (pass == Pass::high ? lowerCutoffFactor : upperCutoffFactor);
    const auto weight = std::min (referenceRate / sampleRate, 1.0);

    return bandEdgeLaw.toNormalised ((float) (unwarpedHz + weight * (fittedHz - unwarpedHz)));
}

SectionCoefficients JuceFilterHard2::coefficientsAt (Pass pass, float edge) const
{
    const auto radiansPerHz = (float) (std::numbers::pi_v<float> / sampleRate);
    const auto cutoffHz = limitCutoffHz (bandEdgeLaw.toHz (correctedEdge (pass, edge)), sampleRate);

    return SectionCoefficients::fromWarpedCutoff (std::tan (cutoffHz * radiansPerHz));
}

void JuceFilterHard2::setHz (bool highPass, float hz, int channel)
{
    const auto edge = bandEdgeLaw.toNormalised (hz);
    const auto cutoff = std::min (correctedEdge (highPass ? Pass::high : Pass::low, edge), 1.0f);

    if (! highPass)
        bypassLowPass = edge >= 1.0f;

    Cascade::setHz (highPass, limitCutoffHz (bandEdgeLaw.toHz (cutoff), sampleRate), channel);
}

void JuceFilterHard2::processAutomated (float* data, int channel, int numSamples, ParamSmooth& lowEdge,
                                        ParamSmooth& highEdge)
{
    processEdge<Pass::high> (data, channel, numSamples, lowEdge, lowerCoefficients);
    processEdge<Pass::low> (data, channel, numSamples, highEdge, upperCoefficients);
}

template <Pass pass>
void JuceFilterHard2::processEdge (float* data, int channel, int numSamples, ParamSmooth& edge,
                                   std::vector<SectionCoefficients>& coefficients)
{
    if (channel == 0)
        std::generate_n (coefficients.begin(), numSamples, [&] { return coefficientsAt (pass, edge.next()); });

    // A low-pass that is out keeps running, so that its state is current when it comes back.
    const auto isHeard = pass == Pass::high || ! bypassLowPass;

    for (auto& stage : stages)
    {
        auto& state = stage.getState (pass, channel);

        for (int i = 0; i < numSamples; ++i)
            if (const auto output = state.template process<pass> (data[i], coefficients[(std::size_t) i]); isHeard)
                data[i] = output;
    }

    setHz (pass == Pass::high, bandEdgeLaw.toHz (edge.getTarget()), channel);
}
} // namespace SCFilter
