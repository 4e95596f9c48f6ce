#include "dsp/JuceFilterHard2.h"

#include "dsp/JuceFilter.h"
#include "dsp/Lanes.h"
#include "dsp/Laws.h"

#include <bit>
#include <cstring>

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

// JUCE's vectors are SSE's on Intel and NEON's on Arm.
static_assert (Lanes::size() == 4, "the steady form puts two sections of two channels in one vector");

/** {a[2], a[3], b[0], b[1]}: how the pipeline hands each section's output to the next one. */
Lanes upperThenLower (Lanes a, Lanes b)
{
#if defined(__SSE2__)
    return Lanes::fromNative (_mm_shuffle_ps (a.value, b.value, _MM_SHUFFLE (1, 0, 3, 2)));
#else
    return Lanes::fromNative (vextq_f32 (a.value, b.value, 2));
#endif
}

/** {a[0], a[1], b[0], b[1]}. */
Lanes lowerThenLower (Lanes a, Lanes b)
{
#if defined(__SSE2__)
    return Lanes::fromNative (_mm_movelh_ps (a.value, b.value));
#else
    return Lanes::fromNative (vcombine_f32 (vget_low_f32 (a.value), vget_low_f32 (b.value)));
#endif
}

Lanes loadUnaligned (const float* source)
{
    Lanes lanes;
    std::memcpy (&lanes, source, sizeof (lanes));
    return lanes;
}

void storeUnaligned (float* destination, Lanes lanes)
{
    std::memcpy (destination, &lanes, sizeof (lanes));
}

/** The twelve sections of two channels as one skewed pipeline: section s works on frame t - s while section 0 takes
    frame t, so that the twelve recursions, which cannot wait for each other, run at once. Each of the six vectors holds
    one row of a JuceFilterHard2::PairState: two sections of one stage for both channels. The sections run as the
    one-channel form runs them, one frame after another, and so to the same bit.
*/
namespace Pipeline
{
constexpr std::size_t numRows = JuceFilterHard2::PairState::numRows;
constexpr std::size_t lowPassRow = numRows / 2;
constexpr int depth = JuceFilterHard2::numSections - 1;

/** Room the frames need beyond the block: one frame before it, and the frames the pipeline runs on after it. */
constexpr int numExtraFrames = 1 + depth + 2;

using Mask = Lanes::vMaskType;

/** Each lane of a where the mask is set, of b elsewhere. */
Lanes select (Mask mask, Lanes a, Lanes b)
{
    return (a & mask) | std::bit_cast<Mask> (b & ~mask);
}

/** Filters the frames in place: both channels side by side, frame f at frames[2 f + 2], after one frame of anything
    and followed by numExtraFrames - 1 silent ones.
*/
template <bool isLowPassHeard>
void process (JuceFilterHard2::PairState& state, float* frames, int numFrames, float lowerCutoff, float upperCutoff)
{
    const auto lower = SectionCoefficients<Lanes>::fromWarpedCutoff (lowerCutoff);
    const auto upper = SectionCoefficients<Lanes>::fromWarpedCutoff (upperCutoff);

    std::array<Lanes, numRows> band, low, out {};

    for (std::size_t row = 0; row < numRows; ++row)
    {
        band[row] = Lanes::fromRawArray (state.band[row]);
        low[row] = Lanes::fromRawArray (state.low[row]);
    }

    // For a low-pass that is out, the high-passed band of the last steps, newest first, as far back as the last
    // section is behind the first low-pass section.
    std::array<Lanes, depth - 2 * lowPassRow + 1> highPassed {};

    const auto step = [&] (int t, auto idleSections)
    {
        // Frames t - 1 and t, the latter in lanes 2 and 3.
        const auto input = loadUnaligned (frames + 2 * t);

        if constexpr (! isLowPassHeard)
            std::copy_backward (highPassed.begin(), highPassed.end() - 1, highPassed.end());

        // From the last row back, so that each row's input is taken before the row in front of it moves on.
        for (auto row = numRows; row-- > 0;)
        {
            auto in = upperThenLower (row == 0 ? input : out[row - 1], out[row]);

            if constexpr (! isLowPassHeard)
            {
                // A low-pass that is out still runs, on the high-passed band: each stage on the frame its sections
                // are at.
                if (row == lowPassRow)
                    highPassed[0] = in;
                else if (row > lowPassRow)
                    in = lowerThenLower (highPassed[2 * (row - lowPassRow)], out[row]);
            }

            const auto bandBefore = band[row], lowBefore = low[row];
            out[row] = row < lowPassRow ? LinkwitzRiley<Lanes>::section<Pass::high> (in, lower, band[row], low[row])
                                        : LinkwitzRiley<Lanes>::section<Pass::low> (in, upper, band[row], low[row]);

            if constexpr (! std::is_same_v<decltype (idleSections), std::nullptr_t>)
            {
                const auto isIdle = idleSections (row);
                band[row] = select (isIdle, bandBefore, band[row]);
                low[row] = select (isIdle, lowBefore, low[row]);
            }
        }

        // The last section's output is frame t - depth; what lands on the frame after it is overwritten next step.
        if (t >= depth)
        {
            const auto result = isLowPassHeard ? upperThenLower (out.back(), out.back())
                                               : lowerThenLower (highPassed.back(), out.back());
            storeUnaligned (frames + 2 * (t - depth) + 2, result);
        }
    };

    // While it fills and drains, a section whose frame lies outside the block keeps its state.
    const auto idleSectionsAt = [numFrames] (int t)
    {
        return [numFrames, t] (std::size_t row)
        {
            const auto first = (float) (2 * row);
            const auto section = loadUnaligned (std::array { first, first, first + 1, first + 1 }.data());
            return Lanes::greaterThan (section, Lanes ((float) t))
                   | Lanes::lessThanOrEqual (section, Lanes ((float) (t - numFrames)));
        };
    };

    const auto numSteps = numFrames + depth;

    for (int t = 0; t < std::min (depth, numSteps); ++t)
        step (t, idleSectionsAt (t));

    for (int t = depth; t < numFrames; ++t)
        step (t, nullptr);

    for (int t = std::max (depth, numFrames); t < numSteps; ++t)
        step (t, idleSectionsAt (t));

    for (std::size_t row = 0; row < numRows; ++row)
    {
        band[row].copyToRawArray (state.band[row]);
        low[row].copyToRawArray (state.low[row]);
    }
}
} // namespace Pipeline
} // namespace

void JuceFilterHard2::prepare()
{
    constexpr auto defaultCutoffHz = 2000.0f;
    const auto fresh = JuceFilter::coefficientsFor (defaultCutoffHz, sampleRate);

    edgeCoefficients.assign ((std::size_t) numChannels, { fresh, fresh });
    pairStates.assign ((std::size_t) (numChannels + 1) / 2, {});
    lowerCoefficients.resize ((std::size_t) blockSize);
    upperCoefficients.resize ((std::size_t) blockSize);
    frames.assign (2 * (std::size_t) (blockSize + Pipeline::numExtraFrames), 0.0f);
    lastTargets.reset();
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
    const auto pass = highPass ? Pass::high : Pass::low;
    const auto edge = bandEdgeLaw.toNormalised (hz);
    const auto cutoff = std::min (correctedEdge (pass, edge), 1.0f);

    if (! highPass)
        bypassLowPass = edge >= 1.0f;

    edgeCoefficients[(std::size_t) channel][(std::size_t) pass] =
        JuceFilter::coefficientsFor (limitStageCutoffHz (bandEdgeLaw.toHz (cutoff), sampleRate), sampleRate);
}

/** One stage's two sections of one channel. Every form of the filter runs a section through this. */
template <Pass pass>
float JuceFilterHard2::processStage (float sample, const SectionCoefficients<float>& coefficients, int stage,
                                     int channel)
{
    auto& state = pairStates[(std::size_t) channel / 2];
    const auto row = (pass == Pass::high ? 0 : numStages) + stage;

    for (const auto half : { 0, 1 })
    {
        const auto column = 2 * half + channel % 2;
        sample =
            LinkwitzRiley<float>::section<pass> (sample, coefficients, state.band[row][column], state.low[row][column]);
    }

    return sample;
}

float JuceFilterHard2::process (float sample, int channel)
{
    const auto& [lowerEdge, upperEdge] = edgeCoefficients[(std::size_t) channel];

    for (int stage = 0; stage < numStages; ++stage)
    {
        if (! bypassHighPass)
            sample = processStage<Pass::high> (sample, lowerEdge, stage, channel);

        if (! bypassLowPass)
            sample = processStage<Pass::low> (sample, upperEdge, stage, channel);
    }

    return sample;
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

    for (int stage = 0; stage < numStages; ++stage)
        for (int i = 0; i < numSamples; ++i)
            if (const auto output = processStage<pass> (data[i], coefficients[(std::size_t) i], stage, channel);
                isHeard)
                data[i] = output;

    setHz (pass == Pass::high, bandEdgeLaw.toHz (edge.getTarget()), channel);
}

void JuceFilterHard2::processBlock (float* const* data, int numSamples, ParamSmooth& lowEdge, ParamSmooth& highEdge)
{
    // A ramped block leaves the cutoffs of setHz() and the low-pass's bypass as a steady one needs them.
    const auto targets = std::pair (lowEdge.getTarget(), highEdge.getTarget());
    const auto isSettled = std::exchange (lastTargets, targets) == targets;

    if (isSettled && ! lowEdge.isSmoothing() && ! highEdge.isSmoothing())
        processSteady (data, numSamples, lowEdge.next(), highEdge.next());
    else
        Filt::processBlock (data, numSamples, lowEdge, highEdge);
}

void JuceFilterHard2::processSteady (float* const* data, int numSamples, float lowEdge, float highEdge)
{
    const auto lowerCutoff = warpedCutoffAt (Pass::high, lowEdge), upperCutoff = warpedCutoffAt (Pass::low, highEdge);

    // Frame f of a pair at frames[2 f + 2]; after the block, silence for the pipeline to run on.
    auto* const block = frames.data() + 2;

    for (int first = 0; first < numChannels; first += 2)
    {
        const auto numInPair = std::min (2, numChannels - first);
        std::fill (block + 2 * numSamples, frames.data() + frames.size(), 0.0f);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                block[2 * i + channel] = channel < numInPair ? data[first + channel][i] : 0.0f;

        auto& state = pairStates[(std::size_t) first / 2];

        if (bypassLowPass)
            Pipeline::process<false> (state, frames.data(), numSamples, lowerCutoff, upperCutoff);
        else
            Pipeline::process<true> (state, frames.data(), numSamples, lowerCutoff, upperCutoff);

        for (int channel = 0; channel < numInPair; ++channel)
            for (int i = 0; i < numSamples; ++i)
                data[first + channel][i] = block[2 * i + channel];
    }
}
} // namespace SCFilter
