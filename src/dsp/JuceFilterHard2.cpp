#include "dsp/JuceFilterHard2.h"

#include "dsp/Lanes.h"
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

/** Holds a stage's cutoff below half the rate. Close to it the sections' feedback nearly cancels in single precision:
    the rounding error grows as the square of the warped cutoff, tan (pi cutoff / rate), while the decay per sample
    shrinks as its inverse. At 0.4999 of the rate (a warped cutoff of 3183) the two were alike and one click rang for
    good. At 0.499 (318) the error is a hundredth of the decay, and a click falls below -150 dBFS within a second even
    at 8 kHz; a lower limit would move more of the band's phase. Nothing reaches the limit at 44.1 kHz and above,
    where the highest corrected edge lies at 0.482 of the rate.
*/
float limitStageCutoffHz (float cutoffHz, double sampleRate)
{
    constexpr auto highestFractionOfRate = 0.499f;
    return std::min (cutoffHz, highestFractionOfRate * (float) sampleRate);
}

/** One edge's three slopes, with each channel in a lane. It borrows the stages' states for as long as it lives. */
template <Pass pass>
class EdgeInLanes
{
public:
    EdgeInLanes (std::array<JuceFilter, 3>& stagesToBorrow, int numChannelsToRun, float warpedCutoff)
        : stages (stagesToBorrow),
          numChannels (numChannelsToRun),
          coefficients (SectionCoefficients<Lanes>::fromWarpedCutoff (warpedCutoff))
    {
        forEachState ([] (float& own, auto lane) { lane = own; });
    }

    ~EdgeInLanes()
    {
        forEachState ([] (float& own, auto lane) { own = lane; });
    }

    [[gnu::noinline]] void process (LaneBuffer& buffer, int numFrames, bool isHeard)
    {
        // Slopes in series that work on the same frame can only wait for each other. A little apart, they work at once.
        constexpr auto lag = 2;

        const auto step = [&] (LinkwitzRiley<Lanes>& slope, int frame)
        {
            if (juce::isPositiveAndBelow (frame, numFrames))
                if (const auto output = slope.process<pass> (buffer.getFrame (frame), coefficients); isHeard)
                    buffer.setFrame (frame, output);
        };

        // Copies can stay in registers, as long as this function is not inlined into a larger one.
        auto first = slopes[0], second = slopes[1], third = slopes[2];

        for (int frame = 0; frame < numFrames + 2 * lag; ++frame)
        {
            step (first, frame);
            step (second, frame - lag);
            step (third, frame - 2 * lag);
        }

        slopes = { first, second, third };
    }

private:
    void forEachState (auto visit)
    {
        for (std::size_t stage = 0; stage < stages.size(); ++stage)
            for (int channel = 0; channel < numChannels; ++channel)
                for (std::size_t i = 0; i < slopes[stage].s.size(); ++i)
                    visit (stages[stage].getState (pass, channel).s[i], slopes[stage].s[i][(std::size_t) channel]);
    }

    std::array<JuceFilter, 3>& stages;
    const int numChannels;
    const SectionCoefficients<Lanes> coefficients;
    std::array<LinkwitzRiley<Lanes>, 3> slopes;
};
} // namespace

void JuceFilterHard2::prepare()
{
    Cascade::prepare();
    lastTargets.reset();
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

float JuceFilterHard2::warpedCutoffAt (Pass pass, float edge) const
{
    const auto radiansPerHz = (float) (std::numbers::pi_v<float> / sampleRate);
    const auto cutoffHz = limitStageCutoffHz (bandEdgeLaw.toHz (correctedEdge (pass, edge)), sampleRate);

    return std::tan (cutoffHz * radiansPerHz);
}

void JuceFilterHard2::setHz (bool highPass, float hz, int channel)
{
    const auto edge = bandEdgeLaw.toNormalised (hz);
    const auto cutoff = std::min (correctedEdge (highPass ? Pass::high : Pass::low, edge), 1.0f);

    if (! highPass)
        bypassLowPass = edge >= 1.0f;

    Cascade::setHz (highPass, limitStageCutoffHz (bandEdgeLaw.toHz (cutoff), sampleRate), channel);
}

void JuceFilterHard2::processAutomated (float* data, int channel, int numSamples, ParamSmooth& lowEdge,
                                        ParamSmooth& highEdge)
{
    processEdge<Pass::high> (data, channel, numSamples, lowEdge, lowerCoefficients);
    processEdge<Pass::low> (data, channel, numSamples, highEdge, upperCoefficients);
}

template <Pass pass>
void JuceFilterHard2::processEdge (float* data, int channel, int numSamples, ParamSmooth& edge,
                                   std::vector<SectionCoefficients<float>>& coefficients)
{
    if (channel == 0)
        std::generate_n (coefficients.begin(), numSamples,
                         [&]
                         { return SectionCoefficients<float>::fromWarpedCutoff (warpedCutoffAt (pass, edge.next())); });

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

void JuceFilterHard2::processBlock (float* const* data, int numSamples, ParamSmooth& lowEdge, ParamSmooth& highEdge)
{
    // A ramped block leaves the cutoffs of setHz() and the low-pass's bypass as a steady one needs them.
    const auto targets = std::pair (lowEdge.getTarget(), highEdge.getTarget());
    const auto isSettled = std::exchange (lastTargets, targets) == targets;

    if (isSettled && ! lowEdge.isSmoothing() && ! highEdge.isSmoothing() && numChannels <= LaneBuffer::numLanes)
        processSteady (data, numSamples, lowEdge.next(), highEdge.next());
    else
        Filt::processBlock (data, numSamples, lowEdge, highEdge);
}

void JuceFilterHard2::processSteady (float* const* data, int numSamples, float lowEdge, float highEdge)
{
    EdgeInLanes<Pass::high> lower (stages, numChannels, warpedCutoffAt (Pass::high, lowEdge));
    EdgeInLanes<Pass::low> upper (stages, numChannels, warpedCutoffAt (Pass::low, highEdge));
    LaneBuffer buffer;

    for (int start = 0; start < numSamples; start += LaneBuffer::maxFrames)
    {
        const auto numFrames = std::min (LaneBuffer::maxFrames, numSamples - start);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int frame = 0; frame < numFrames; ++frame)
                buffer.at (frame, channel) = data[channel][start + frame];

        lower.process (buffer, numFrames, true);
        upper.process (buffer, numFrames, ! bypassLowPass);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int frame = 0; frame < numFrames; ++frame)
                data[channel][start + frame] = buffer.at (frame, channel);
    }
}
} // namespace SCFilter
