#include "dsp/JuceFilterHard2.h"

#include "dsp/JuceFilter.h"
#include "dsp/Lanes.h"
#include "dsp/Laws.h"

#include <bit>

#ifdef ZIBILO_HAS_AVX_FORMS
#include <immintrin.h>
#endif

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

/** The twelve sections of two channels as one skewed pipeline: section s works on frame t - s while section 0 takes
    frame t, so that the twelve recursions, which cannot wait for each other, run at once. Each of the six vectors holds
    two rows of a JuceFilterHard2::PairState: two sections of one stage for both channels. The sections run as the
    one-channel form runs them, one frame after another, and so to the same bit.
*/
namespace Pipeline
{
constexpr std::size_t numRows = JuceFilterHard2::numSections / 2;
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
        band[row] = Lanes::fromRawArray (state.band[2 * row]);
        low[row] = Lanes::fromRawArray (state.low[2 * row]);
    }

    // For a low-pass that is out, the high-passed band of the last steps, newest first, as far back as the last
    // section is behind the first low-pass section.
    std::array<Lanes, depth - 2 * lowPassRow + 1> highPassed {};

    const auto step = [&] (int t, auto idleSections)
    {
        // Frames t - 1 and t, the latter in lanes 2 and 3.
        const auto input = loadUnaligned<Lanes> (frames + 2 * t);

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
            const auto section = loadUnaligned<Lanes> (std::array { first, first, first + 1, first + 1 }.data());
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
        band[row].copyToRawArray (state.band[2 * row]);
        low[row].copyToRawArray (state.low[2 * row]);
    }
}
} // namespace Pipeline

#ifdef ZIBILO_HAS_AVX_FORMS
/** The same pipeline in vectors of eight lanes, one for each stage, for processors with AVX. With h the sections of
    one edge, row r holds sections 2 r and 2 r + 1 in its lower half, as a row of the four-lane form does, and sections
    2 r + h and 2 r + h + 1 in its upper half: every lower half is at the lower edge, every upper half at the upper. A
    section takes the output of the one before it from two lanes down in the same half, so that no row waits on a move
    across halves, which is slower; only section 0 (the frame) and section h (the output of section h - 1, in the lower
    half of the last row) take theirs from elsewhere. The sections run with the same operations in the same order as
    the other forms, and so to the same bit. Nothing here may run on a processor without AVX.
*/
namespace WidePipeline
{
/** How far an upper half's sections lie beyond the lower half's: the sections of one edge. */
constexpr auto halfDistance = JuceFilterHard2::numSections / 2;

/** A half of a row is one stage's two sections of two channels, section by section, channel by channel. */
constexpr auto sectionsPerHalf = 2, channelsPerSection = 2, lanesPerHalf = sectionsPerHalf * channelsPerSection;
static_assert (2 * lanesPerHalf == 8, "a row is one vector of eight lanes");
static_assert (halfDistance % sectionsPerHalf == 0, "every row holds whole stages");

constexpr auto numRows = (std::size_t) (halfDistance / sectionsPerHalf);
static_assert (numRows == JuceFilterHard2::numStages);

/** Section s works on frame t - skew s. One frame apart, each step of a row would wait for the row's own outputs
    through the longest path of a low-pass section, a shuffle and a blend (23 cycles on a Zen 3), which is longer than
    a section's recursion through its state (21); two frames apart, it has two steps for that, and the recursion alone
    sets the pace.
*/
constexpr auto skew = 2;
constexpr auto depth = skew * (JuceFilterHard2::numSections - 1);

/** Blend masks, a bit for each lane: the upper half, and the lanes of its first section. */
constexpr auto upperHalf = ((1 << lanesPerHalf) - 1) << lanesPerHalf;
constexpr auto firstUpperSection = ((1 << channelsPerSection) - 1) << lanesPerHalf;

/** The first lane of an upper half's first and second sections. */
constexpr auto firstUpperSectionLane = lanesPerHalf, secondUpperSectionLane = lanesPerHalf + channelsPerSection;

#define ZIBILO_WIDE [[gnu::target ("avx"), gnu::always_inline]] inline

ZIBILO_WIDE __m256 load (const float (&sections)[JuceFilterHard2::numSections][2], std::size_t row)
{
    return _mm256_setr_m128 (_mm_load_ps (sections[2 * row]), _mm_load_ps (sections[2 * row + halfDistance]));
}

ZIBILO_WIDE void store (float (&sections)[JuceFilterHard2::numSections][2], std::size_t row, __m256 lanes)
{
    _mm_store_ps (sections[2 * row], _mm256_castps256_ps128 (lanes));
    _mm_store_ps (sections[2 * row + halfDistance], _mm256_extractf128_ps (lanes, 1));
}

/** In each half, {a[2], a[3], b[0], b[1]}: each section's input, with a the outputs of the row in front. */
ZIBILO_WIDE __m256 upperThenLower (__m256 a, __m256 b)
{
    return _mm256_shuffle_ps (a, b, _MM_SHUFFLE (1, 0, 3, 2));
}

/** Frame t of the pair in lanes 2 and 3 (where the pipeline takes it), for one or two channels in use. */
template <int numInPair>
ZIBILO_WIDE __m128 loadFrame (float* const (&channels)[2], int t)
{
    auto frame = _mm_load_ss (channels[0] + t);

    if constexpr (numInPair == 2)
        frame = _mm_unpacklo_ps (frame, _mm_load_ss (channels[1] + t));

    return _mm_movelh_ps (frame, frame);
}

/** Two neighbouring lanes into frame f of the pair, for one or two channels in use. */
template <int numInPair>
ZIBILO_WIDE void storeFrame (float* const (&channels)[2], int f, WideLanes lanes, int firstLane)
{
    channels[0][f] = lanes[firstLane];

    if constexpr (numInPair == 2)
        channels[1][f] = lanes[firstLane + 1];
}

/** The pipeline's vectors, as they stand between two steps. */
struct Rows
{
    std::array<WideLanes, numRows> band, low;

    /** The outputs of the last steps: step t's in out[t % skew], for step t + skew to take. */
    std::array<std::array<WideLanes, numRows>, skew> out;

    /** For a low-pass that is out, the high-passed band in the lanes of an upper half's first section, step t's at
        t % its size, as far back as the last section is behind the first low-pass section.
    */
    std::array<WideLanes, depth - skew * halfDistance + 1> highPassed;

    /** Of highPassed, the entry taken by the step as many steps back. */
    WideLanes& highPassedBefore (int t, int stepsBack)
    {
        constexpr auto size = (int) std::tuple_size_v<decltype (highPassed)>;
        return highPassed[(std::size_t) ((t + size - stepsBack) % size)];
    }
};

ZIBILO_WIDE WideLanes halves (float lower, float upper)
{
    return WideLanes { lower, lower, lower, lower, upper, upper, upper, upper };
}

/** Of each lane of a row, how many frames its section is behind the first. */
ZIBILO_WIDE WideLanes lagsOf (int row)
{
    const auto first = (float) (2 * row);
    return (halves (first, first + (float) halfDistance) + WideLanes { 0, 0, 1, 1, 0, 0, 1, 1 }) * (float) skew;
}

/** Each lane of a where the mask is set, of b elsewhere. */
ZIBILO_WIDE __m256 select (__m256 mask, __m256 a, __m256 b)
{
    return _mm256_or_ps (_mm256_and_ps (mask, a), _mm256_andnot_ps (mask, b));
}

/** Frame t in, frame t - depth out, with slot t % skew. While the pipeline fills and drains, a section whose frame
    lies outside the block keeps its state.
*/
template <bool isLowPassHeard, int numInPair, bool canBeIdle, int slot>
ZIBILO_WIDE void step (Rows& rows, const SectionCoefficients<WideLanes>& coefficients, float* const (&channels)[2],
                       int t, int numFrames)
{
    const auto frame = canBeIdle && t >= numFrames ? _mm_setzero_ps() : loadFrame<numInPair> (channels, t);

    // Every row's input, from the outputs of step t - skew: the first row's from the frame and the last row's lower
    // half, the upper edge's first section from the lower edge's last.
    auto& out = rows.out[slot];
    std::array<WideLanes, numRows> in;
    in[0] = upperThenLower (_mm256_setr_m128 (frame, _mm256_castps256_ps128 (out[numRows - 1])), out[0]);

    for (std::size_t row = 1; row < numRows; ++row)
        in[row] = upperThenLower (out[row - 1], out[row]);

    if constexpr (! isLowPassHeard)
    {
        // A low-pass that is out still runs, on the high-passed band: each stage on the frame its sections are at,
        // which is skew frames back for each section beyond the first low-pass section.
        rows.highPassedBefore (t, 0) = in[0];

        for (std::size_t row = 1; row < numRows; ++row)
            in[row] = _mm256_blend_ps (in[row], rows.highPassedBefore (t, (int) row * sectionsPerHalf * skew),
                                       firstUpperSection);
    }

    for (std::size_t row = 0; row < numRows; ++row)
    {
        auto& band = rows.band[row];
        auto& low = rows.low[row];
        const auto bandBefore = band, lowBefore = low;
        const auto [high, lowPassed] = LinkwitzRiley<WideLanes>::sectionOutputs (in[row], coefficients, band, low);
        out[row] = _mm256_blend_ps (high, lowPassed, upperHalf);

        if constexpr (canBeIdle)
        {
            const auto lag = lagsOf ((int) row);
            const auto isIdle =
                _mm256_or_ps (_mm256_cmp_ps (lag, _mm256_set1_ps ((float) t), _CMP_GT_OQ),
                              _mm256_cmp_ps (lag, _mm256_set1_ps ((float) (t - numFrames)), _CMP_LE_OQ));
            band = select (isIdle, bandBefore, band);
            low = select (isIdle, lowBefore, low);
        }
    }

    if (t >= depth)
    {
        if constexpr (isLowPassHeard)
            storeFrame<numInPair> (channels, t - depth, out[numRows - 1], secondUpperSectionLane);
        else
            storeFrame<numInPair> (channels, t - depth, rows.highPassedBefore (t, depth - skew * halfDistance),
                                   firstUpperSectionLane);
    }
}

template <bool isLowPassHeard, int numInPair, bool canBeIdle>
ZIBILO_WIDE void stepAt (Rows& rows, const SectionCoefficients<WideLanes>& coefficients, float* const (&channels)[2],
                         int t, int numFrames)
{
    static_assert (skew == 2);

    if (t % 2 == 0)
        step<isLowPassHeard, numInPair, canBeIdle, 0> (rows, coefficients, channels, t, numFrames);
    else
        step<isLowPassHeard, numInPair, canBeIdle, 1> (rows, coefficients, channels, t, numFrames);
}

template <bool isLowPassHeard, int numInPair>
[[gnu::target ("avx"), gnu::flatten]] void process (JuceFilterHard2::PairState& state, float* const (&channels)[2],
                                                    int numFrames, float lowerCutoff, float upperCutoff)
{
    // Every lower half at the lower edge, every upper half at the upper.
    const auto lower = SectionCoefficients<float>::fromWarpedCutoff (lowerCutoff);
    const auto upper = SectionCoefficients<float>::fromWarpedCutoff (upperCutoff);
    const SectionCoefficients<WideLanes> coefficients { halves (lower.g, upper.g),
                                                        halves (lower.feedback, upper.feedback),
                                                        halves (lower.h, upper.h) };
    Rows rows {};

    for (std::size_t row = 0; row < numRows; ++row)
    {
        rows.band[row] = load (state.band, row);
        rows.low[row] = load (state.low, row);
    }

    const auto numSteps = numFrames + depth;

    for (int t = 0; t < std::min (depth, numSteps); ++t)
        stepAt<isLowPassHeard, numInPair, true> (rows, coefficients, channels, t, numFrames);

    static_assert (depth % skew == 0, "the steady steps begin in slot 0");
    auto t = depth;

    for (; t + 1 < numFrames; t += 2)
    {
        step<isLowPassHeard, numInPair, false, 0> (rows, coefficients, channels, t, numFrames);
        step<isLowPassHeard, numInPair, false, 1> (rows, coefficients, channels, t + 1, numFrames);
    }

    for (; t < numFrames; ++t)
        stepAt<isLowPassHeard, numInPair, false> (rows, coefficients, channels, t, numFrames);

    for (t = std::max (depth, numFrames); t < numSteps; ++t)
        stepAt<isLowPassHeard, numInPair, true> (rows, coefficients, channels, t, numFrames);

    for (std::size_t row = 0; row < numRows; ++row)
    {
        store (state.band, row, rows.band[row]);
        store (state.low, row, rows.low[row]);
    }
}

#undef ZIBILO_WIDE

/** Filters the block of one or two channels in place. */
[[gnu::target ("avx")]] void process (JuceFilterHard2::PairState& state, float* const (&channels)[2], int numInPair,
                                      bool isLowPassHeard, int numFrames, float lowerCutoff, float upperCutoff)
{
    if (isLowPassHeard && numInPair == 2)
        process<true, 2> (state, channels, numFrames, lowerCutoff, upperCutoff);
    else if (isLowPassHeard)
        process<true, 1> (state, channels, numFrames, lowerCutoff, upperCutoff);
    else if (numInPair == 2)
        process<false, 2> (state, channels, numFrames, lowerCutoff, upperCutoff);
    else
        process<false, 1> (state, channels, numFrames, lowerCutoff, upperCutoff);
}
} // namespace WidePipeline
#endif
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

/** One stage's two sections of one channel. The one-channel forms run a section through this. */
template <Pass pass>
float JuceFilterHard2::processStage (PairState& state, float sample, const SectionCoefficients<float>& coefficients,
                                     int stage, int channel)
{
    const auto first = 2 * ((pass == Pass::high ? 0 : numStages) + stage);
    const auto column = channel % 2;

    for (const auto section : { first, first + 1 })
        sample = LinkwitzRiley<float>::section<pass> (sample, coefficients, state.band[section][column],
                                                      state.low[section][column]);

    return sample;
}

float JuceFilterHard2::process (float sample, int channel)
{
    const auto& [lowerEdge, upperEdge] = edgeCoefficients[(std::size_t) channel];
    auto& state = pairStates[(std::size_t) channel / 2];

    for (int stage = 0; stage < numStages; ++stage)
    {
        if (! bypassHighPass)
            sample = processStage<Pass::high> (state, sample, lowerEdge, stage, channel);

        if (! bypassLowPass)
            sample = processStage<Pass::low> (state, sample, upperEdge, stage, channel);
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

    // A copy of the state, which nothing else can reach, so that the compiler keeps a stage's in registers; the
    // samples could alias the member, which would go to memory and back with every sample.
    auto state = pairStates[(std::size_t) channel / 2];

    for (int stage = 0; stage < numStages; ++stage)
        for (int i = 0; i < numSamples; ++i)
            if (const auto output = processStage<pass> (state, data[i], coefficients[(std::size_t) i], stage, channel);
                isHeard)
                data[i] = output;

    pairStates[(std::size_t) channel / 2] = state;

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

JuceFilterHard2::SteadyForm JuceFilterHard2::widestSteadyForm()
{
#ifdef ZIBILO_HAS_AVX_FORMS
    return processorHasAvx ? SteadyForm::eightLanes : SteadyForm::fourLanes;
#else
    return SteadyForm::fourLanes;
#endif
}

void JuceFilterHard2::setSteadyForm (SteadyForm form)
{
    steadyForm = std::min (form, widestSteadyForm());
}

void JuceFilterHard2::processSteady (float* const* data, int numSamples, float lowEdge, float highEdge)
{
    const auto lowerCutoff = warpedCutoffAt (Pass::high, lowEdge), upperCutoff = warpedCutoffAt (Pass::low, highEdge);

    for (int first = 0; first < numChannels; first += 2)
    {
        const auto numInPair = std::min (2, numChannels - first);
        float* const channels[] { data[first], data[first + numInPair - 1] };
        auto& state = pairStates[(std::size_t) first / 2];

#ifdef ZIBILO_HAS_AVX_FORMS
        if (steadyForm == SteadyForm::eightLanes)
        {
            WidePipeline::process (state, channels, numInPair, ! bypassLowPass, numSamples, lowerCutoff, upperCutoff);
            continue;
        }
#endif

        // Frame f of a pair at frames[2 f + 2]; after the block, silence for the pipeline to run on.
        auto* const block = frames.data() + 2;
        std::fill (block + 2 * numSamples, frames.data() + frames.size(), 0.0f);

        for (int i = 0; i < numSamples; ++i)
        {
            block[2 * i] = channels[0][i];
            block[2 * i + 1] = numInPair == 2 ? channels[1][i] : 0.0f;
        }

        if (bypassLowPass)
            Pipeline::process<false> (state, frames.data(), numSamples, lowerCutoff, upperCutoff);
        else
            Pipeline::process<true> (state, frames.data(), numSamples, lowerCutoff, upperCutoff);

        for (int channel = 0; channel < numInPair; ++channel)
            for (int i = 0; i < numSamples; ++i)
                channels[channel][i] = block[2 * i + channel];
    }
}
} // namespace SCFilter
