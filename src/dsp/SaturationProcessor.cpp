#include "dsp/SaturationProcessor.h"

#include "dsp/Forgetting.h"
#include "dsp/Lanes.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <numbers>
#include <span>

namespace
{
/** The half-life of every stage, and the time after which the gain stages have forgotten all but 1e-15 of a target.
 */
constexpr auto halfLifeMs = 0.085 / 3.0;
constexpr auto gainMemoryMs = 70 * halfLifeMs;

/** Runs one sample through one-pole low-passes in series. */
template <typename Sample, std::size_t numStages>
Sample smooth (std::array<Sample, numStages>& stages, Sample input, Sample coefficient)
{
    for (auto& stage : stages)
        input = stage += coefficient * (input - stage);

    return input;
}

float largerOf (float a, float b)
{
    return std::max (a, b);
}

Lanes largerOf (Lanes a, Lanes b)
{
    return Lanes::max (a, b);
}

/** Which of a channel's two half-waves a sample belongs to. A sample of 0 counts as negative. */
int sideOf (float sample)
{
    return sample > 0.0f ? 0 : 1;
}

/** The angle of the point (x, y) in the first quadrant, to within 3e-7 of itself; not a number at the origin. Unlike
   the library's it has neither calls nor branches, so that a loop over it vectorises.
*/
inline float arctangent (float y, float x)
{
    // A minimax fit for ratios from 0 to 1. Its terms are taken in pairs, which do not have to wait for each other.
    constexpr float c[] { 1.0f,         -0.333323916f, 0.199742140f, -0.140413273f,
                          0.099684715f, -0.060203104f, 0.024734042f, -0.004822528f };

    const auto ratio = std::min (x, y) / std::max (x, y);
    const auto r2 = ratio * ratio, r4 = r2 * r2;
    const auto pair = [&] (int first) { return c[first] + c[first + 1] * r2; };
    const auto angle = ratio * ((pair (0) + r4 * pair (2)) + (r4 * r4) * (pair (4) + r4 * pair (6)));

    return y > x ? std::numbers::pi_v<float> / 2.0f - angle : angle;
}

/** The gain that puts a sample on the arctangent curve whose ceiling the envelope and the drive set. */
inline float targetGain (float magnitude, float envelope, float drive)
{
    constexpr auto smallestMagnitude = 1.0e-16f;

    const auto scale = envelope / (drive * std::max (magnitude, smallestMagnitude));
    const auto gain = scale * arctangent (drive * magnitude, envelope);

    // Silence over an empty envelope is 0 / 0.
    return magnitude < 0.0f || std::isnan (gain) ? 1.0f : gain;
}

/** A gain with the mix applied; for one sample, or with a vector type for several. */
template <typename Gain>
Gain blend (Gain gain, float mix)
{
    return (1.0f - mix) * (1.0f - gain) + gain;
}

/** What a half-wave gets in place of a magnitude while the sample is on the other side: its envelope then follows
    0, and its gain 1.
*/
constexpr auto otherSide = -1.0f;

/** The steps of one sample, shared by the form for one half-wave (float) and the one for several side by side
    (Lanes). The input is the sample's magnitude, or otherSide.
*/
template <typename Sample>
Sample followEnvelope (std::array<Sample, 4>& envelope, Sample input, Sample coefficient)
{
    return smooth (envelope, largerOf (input, Sample (0.0f)), coefficient);
}

template <typename Sample>
Sample followTarget (std::array<Sample, 2>& gain, Sample target, Sample coefficient)
{
    return smooth (gain, target, coefficient);
}

/** A run of frames of every lane: the inputs, and the envelopes, which become the target gains and then the gains in
    place. While the envelopes of one run are followed, the gains of the run before it are.
*/
struct Run
{
    LaneBuffer inputs, work;
    int start = 0, numFrames = 0;
    bool needsGains = false;
};

using Waves = SaturationProcessor::HalfWave<Lanes>;

void followEnvelopes (Waves& waves, Run& run, Lanes c)
{
    for (int frame = 0, numFrames = run.numFrames; frame < numFrames; ++frame)
        run.work.setFrame (frame, followEnvelope (waves.envelope, run.inputs.getFrame (frame), c));
}

void followGains (Waves& waves, Run& run, int fromFrame, Lanes c)
{
    for (int frame = fromFrame, numFrames = run.numFrames; frame < numFrames; ++frame)
        run.work.setFrame (frame, followTarget (waves.gain, run.work.getFrame (frame), c));
}

/** The two recursions, each at the pace of one stage's update, are independent from one run to the next, so the
    gains of one run share a loop with the envelopes of the next and run in its waiting time. The stages are the
    caller's locals and stay in registers.
*/
void followBoth (Waves& waves, Run& envelopesOf, Run& gainsOf, Lanes c)
{
    // The frame counts are read once: a store to a frame could alias them.
    const auto numFrames = envelopesOf.numFrames;

    for (int frame = 0; frame < numFrames; ++frame)
    {
        envelopesOf.work.setFrame (frame, followEnvelope (waves.envelope, envelopesOf.inputs.getFrame (frame), c));
        gainsOf.work.setFrame (frame, followTarget (waves.gain, gainsOf.work.getFrame (frame), c));
    }

    // Only the last run of a block can be shorter.
    followGains (waves, gainsOf, numFrames, c);
}

/** Everything the lanes need for one block. */
struct LaneBlock
{
    float* const* data;
    int numChannels, numSamples;
    int envelopesFrom, gainsFrom;
    float coefficient, drive, mix;
};

#if defined(__GNUC__)
/** Four frames at a time, for the interleaving that Lanes has no shuffles for. */
constexpr auto hasFourFrames = LaneBuffer::numLanes == 4;

using Four = float __attribute__ ((vector_size (16)));
using FourMasks = std::int32_t __attribute__ ((vector_size (16)));

Four select (FourMasks mask, Four ifSet, Four ifClear)
{
    return std::bit_cast<Four> ((mask & std::bit_cast<FourMasks> (ifSet))
                                | (~mask & std::bit_cast<FourMasks> (ifClear)));
}

/** Four rows of four become four columns: four lanes over four frames become four frames of four lanes, and back. */
void transpose (Four& a, Four& b, Four& c, Four& d)
{
    const auto ab0 = __builtin_shufflevector (a, b, 0, 4, 1, 5), ab1 = __builtin_shufflevector (a, b, 2, 6, 3, 7);
    const auto cd0 = __builtin_shufflevector (c, d, 0, 4, 1, 5), cd1 = __builtin_shufflevector (c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector (ab0, cd0, 0, 1, 4, 5);
    b = __builtin_shufflevector (ab0, cd0, 2, 3, 6, 7);
    c = __builtin_shufflevector (ab1, cd1, 0, 1, 4, 5);
    d = __builtin_shufflevector (ab1, cd1, 2, 3, 6, 7);
}

/** The inputs of both half-waves of one channel over four frames, as the scalar fill below gives them. */
void splitHalfWaves (const float* samples, Four& positive, Four& negative)
{
    const auto four = loadUnaligned<Four> (samples);
    const auto magnitude = std::bit_cast<Four> (std::bit_cast<FourMasks> (four) & 0x7fffffff);
    const auto isPositive = four > Four {};
    const Four other { otherSide, otherSide, otherSide, otherSide };
    positive = select (isPositive, magnitude, other);
    negative = select (isPositive, other, magnitude);
}
#else
constexpr auto hasFourFrames = false;
#endif

/** Each half-wave of each channel has a lane: lane 2 * channel for the positive side, the next for the negative. */
void fillInputs (Run& run, const LaneBlock& block)
{
    auto frame = 0;

#if defined(__GNUC__)
    if constexpr (hasFourFrames)
    {
        for (; frame + 4 <= run.numFrames; frame += 4)
        {
            constexpr Four other { otherSide, otherSide, otherSide, otherSide };
            Four lanes[4] { other, other, other, other };

            for (int channel = 0; channel < block.numChannels; ++channel)
                splitHalfWaves (block.data[channel] + run.start + frame, lanes[2 * channel], lanes[2 * channel + 1]);

            transpose (lanes[0], lanes[1], lanes[2], lanes[3]);

            for (int i = 0; i < 4; ++i)
                storeUnaligned (&run.inputs.at (frame + i, 0), lanes[i]);
        }
    }
#endif

    for (int channel = 0; channel < block.numChannels; ++channel)
    {
        const auto* samples = block.data[channel] + run.start;

        for (int tail = frame; tail < run.numFrames; ++tail)
        {
            const auto sample = samples[tail];
            const auto isPositive = sideOf (sample) == 0;
            const auto magnitude = std::abs (sample);
            run.inputs.at (tail, 2 * channel) = isPositive ? magnitude : otherSide;
            run.inputs.at (tail, 2 * channel + 1) = isPositive ? otherSide : magnitude;
        }
    }
}

void findTargets (Run& run, float drive)
{
    for (int i = 0; i < run.numFrames * LaneBuffer::numLanes; ++i)
        run.work.values[i] = targetGain (run.inputs.values[i], run.work.values[i], drive);
}

void blendGains (Run& run, const LaneBlock& block)
{
    if (! (block.mix > 0.0f))
        return;

    auto frame = 0;

#if defined(__GNUC__)
    if constexpr (hasFourFrames)
    {
        for (; frame + 4 <= run.numFrames; frame += 4)
        {
            Four lanes[4];

            for (int i = 0; i < 4; ++i)
                lanes[i] = loadUnaligned<Four> (&run.work.at (frame + i, 0));

            transpose (lanes[0], lanes[1], lanes[2], lanes[3]);

            for (int channel = 0; channel < block.numChannels; ++channel)
            {
                auto* samples = block.data[channel] + run.start + frame;
                const auto four = loadUnaligned<Four> (samples);
                const auto gain = select (four > Four {}, lanes[2 * channel], lanes[2 * channel + 1]);
                storeUnaligned (samples, four * blend (gain, block.mix));
            }
        }
    }
#endif

    for (int channel = 0; channel < block.numChannels; ++channel)
    {
        auto* samples = block.data[channel] + run.start;

        for (int tail = frame; tail < run.numFrames; ++tail)
        {
            auto& sample = samples[tail];
            sample *= blend (run.work.at (tail, 2 * channel + sideOf (sample)), block.mix);
        }
    }
}

using Wave = SaturationProcessor::HalfWave<float>;

template <std::size_t numStages>
using StagesOfWave = std::array<float, numStages> Wave::*;

/** One stage of every half-wave, each in its own lane. */
template <std::size_t numStages>
std::array<Lanes, numStages> gatherStages (std::span<const Wave> state, StagesOfWave<numStages> stages)
{
    std::array<Lanes, numStages> lanes;

    for (std::size_t i = 0; i < numStages; ++i)
    {
        alignas (Lanes) float values[Lanes::size()] {};

        for (std::size_t lane = 0; lane < state.size(); ++lane)
            values[lane] = (state[lane].*stages)[i];

        lanes[i] = Lanes::fromRawArray (values);
    }

    return lanes;
}

template <std::size_t numStages>
void scatterStages (const std::array<Lanes, numStages>& lanes, std::span<Wave> state, StagesOfWave<numStages> stages)
{
    for (std::size_t i = 0; i < numStages; ++i)
    {
        alignas (Lanes) float values[Lanes::size()];
        lanes[i].copyToRawArray (values);

        for (std::size_t lane = 0; lane < state.size(); ++lane)
            (state[lane].*stages)[i] = values[lane];
    }
}

/** The lane form of a block, compiled for the instructions of the function it is flattened into. */
void followInLanes (std::span<Wave> state, const LaneBlock& block)
{
    const Lanes c (block.coefficient);

    // The stages of every lane, taken from their records for the length of the block.
    Waves waves { gatherStages (state, &Wave::envelope), gatherStages (state, &Wave::gain) };

    std::array<Run, 2> runs;
    Run* previous = nullptr;

    // The lanes of channels that are not there stay on the other side.
    for (auto& run : runs)
        std::ranges::fill (run.inputs.values, otherSide);

    for (int start = block.envelopesFrom, index = 0; start < block.numSamples;
         start += LaneBuffer::maxFrames, index ^= 1)
    {
        auto& run = runs[(std::size_t) index];
        run.start = start;
        run.numFrames = std::min (LaneBuffer::maxFrames, block.numSamples - start);
        run.needsGains = start + run.numFrames > block.gainsFrom;

        fillInputs (run, block);

        if (previous != nullptr && previous->needsGains)
        {
            followBoth (waves, run, *previous, c);
            blendGains (*previous, block);
        }
        else
        {
            followEnvelopes (waves, run, c);
        }

        if (run.needsGains)
            findTargets (run, block.drive);

        previous = &run;
    }

    if (previous != nullptr && previous->needsGains)
    {
        followGains (waves, *previous, 0, c);
        blendGains (*previous, block);
    }

    scatterStages (waves.envelope, state, &Wave::envelope);
    scatterStages (waves.gain, state, &Wave::gain);
}

[[gnu::flatten]] void followInLanesWithBaseline (std::span<Wave> state, const LaneBlock& block)
{
    followInLanes (state, block);
}

#ifdef ZIBILO_HAS_AVX_FORMS
/** The same operations in the same order, but that the target gains go eight lanes at a time. No fused
    multiply-add: it would round differently.
*/
[[gnu::target ("avx"), gnu::flatten]] void followInLanesWithAvx (std::span<Wave> state, const LaneBlock& block)
{
    followInLanes (state, block);
}
#endif

float exponentialCurve (float x)
{
    return std::copysign (1.0f - std::exp (-std::abs (x)), x);
}

float quadraticCurve (float x)
{
    const auto magnitude = std::min (std::abs (x), 2.0f / 3.0f);
    const auto toCeiling = 2.0f - 3.0f * magnitude;
    return std::copysign (magnitude <= 1.0f / 3.0f ? magnitude : 0.5f * (1.0f - toCeiling * toCeiling / 3.0f), x);
}
} // namespace

void SaturationProcessor::prepare (double newSampleRate, int newNumChannels, float saturation, float newMix)
{
    if (newSampleRate != sampleRate || newNumChannels != numChannels)
    {
        state.assign (2 * (std::size_t) newNumChannels, {});
        sampleRate = newSampleRate;
        numChannels = newNumChannels;
    }

    coefficient = (float) (1.0 - std::exp2 (-1.0 / (newSampleRate * 0.001 * halfLifeMs)));
    measureForgetting (newSampleRate);

    setSaturation (saturation);
    setMix (newMix);
}

void SaturationProcessor::setSaturation (float saturation)
{
    constexpr auto lowestDriveDb = -42.0f;
    drive = std::pow (10.0f, (1.0f - saturation) * lowestDriveDb * 0.05f);
}

void SaturationProcessor::process (float& sample, int channel)
{
    switch (type)
    {
        case Type::classic: processClassic (sample, channel); break;
        case Type::exponential: sample = exponentialCurve (sample); break;
        case Type::quadratic: sample = quadraticCurve (sample); break;
    }
}

void SaturationProcessor::processClassic (float& sample, int channel)
{
    const float c = coefficient, blockDrive = drive;
    const auto own = sideOf (sample);
    auto& ownWave = state[(std::size_t) (2 * channel + own)];
    auto& otherWave = state[(std::size_t) (2 * channel + 1 - own)];

    const auto magnitude = std::abs (sample);
    const auto envelope = followEnvelope (ownWave.envelope, magnitude, c);
    sample *= blend (followTarget (ownWave.gain, targetGain (magnitude, envelope, blockDrive), c), mix);

    followTarget (otherWave.gain, targetGain (otherSide, followEnvelope (otherWave.envelope, otherSide, c), blockDrive),
                  c);
}

void SaturationProcessor::processBlock (float* const* data, int numSamples, Instructions instructions)
{
    if (type == Type::classic && state.size() <= Lanes::size())
        return processClassicInLanes (data, numSamples, instructions);

    const auto isUnheard = type == Type::classic && ! (mix > 0.0f);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            auto copy = data[channel][i];
            process (isUnheard ? copy : data[channel][i], channel);
        }
    }
}

void SaturationProcessor::processClassicInLanes (float* const* data, int numSamples, Instructions instructions)
{
    const float blockMix = mix;
    const auto firstNeeded = blockMix > 0.0f ? Needed {} : findFirstNeeded (data, numSamples);
    const LaneBlock block {
        data,         numChannels, numSamples, firstNeeded.envelopes, firstNeeded.gains, coefficient.load(),
        drive.load(), blockMix
    };

#ifdef ZIBILO_HAS_AVX_FORMS
    if (instructions == Instructions::fastest && processorHasAvx)
        return followInLanesWithAvx (std::span (state), block);
#else
    juce::ignoreUnused (instructions);
#endif

    followInLanesWithBaseline (std::span (state), block);
}

/** Unheard, the stages only have to end the block where they would have, and each forgets what came before a
    while. The gain stages forget their older targets. An envelope's state could differ by as much as the largest
    magnitude around, and it runs long enough to shrink such a difference out of reach.

    Whether an envelope is exactly 0, though, it never forgets, and a silent sample's target depends on it. With
    denormals flushed, a stage whose coefficient is below 1/2 stops short of 0 rather than reach it, so one that holds
    more than 0 at the start of the block will still do so at any later sample. Where any stage is 0, or a stage
    could decay to 0, the envelopes run over the whole block.
*/
SaturationProcessor::Needed SaturationProcessor::findFirstNeeded (const float* const* data, int numSamples) const
{
    Needed needed;
    needed.gains = std::max (0, numSamples - gainMemorySamples);

    if (needed.gains == 0 || ! (coefficient < 0.5f))
        return needed;

    auto largest = 0.0f;

    for (const auto& wave : state)
    {
        for (const auto stage : wave.envelope)
        {
            if (! (stage > 0.0f))
                return needed;

            largest = std::max (largest, stage);
        }
    }

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (data[channel], needed.gains);
        largest = std::max ({ largest, -range.getStart(), range.getEnd() });
    }

    needed.envelopes = std::max (0, needed.gains - envelopeSamplesToForget (largest));
    return needed;
}

int SaturationProcessor::envelopeSamplesToForget (float largestDifference) const
{
    if (! (largestDifference > 0.0f))
        return 0;

    if (! std::isfinite (largestDifference))
        return unlimited;

    // The number of halvings that take the difference out of reach.
    const auto halvings = std::ilogb (largestDifference) + 1 - forgottenBelowExponent;
    return halvings < (int) samplesToForget.size() ? samplesToForget[(std::size_t) std::max (0, halvings)] : unlimited;
}

/** How long four stages in series take to shrink a difference in any of them: their response to a state of 1 in
    every stage, which bounds the response to any smaller one, falls below 2^-halvings.
*/
void SaturationProcessor::measureForgetting (double rate)
{
    const auto c = (double) coefficient.load();
    std::array<double, 4> stages;
    stages.fill (1.0);

    auto halvings = std::size_t { 0 };

    for (int n = 0; halvings < samplesToForget.size(); ++n)
    {
        while (halvings < samplesToForget.size() && stages.back() < std::ldexp (1.0, -(int) halvings))
            samplesToForget[halvings++] = n;

        smooth (stages, 0.0, c);
    }

    gainMemorySamples = (int) (gainMemoryMs * 0.001 * rate);
}
