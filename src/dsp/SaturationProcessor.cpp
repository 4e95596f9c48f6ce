#include "dsp/SaturationProcessor.h"

#include "dsp/Forgetting.h"
#include "dsp/Lanes.h"

#include <limits>
#include <numbers>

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

float blend (float gain, float mix)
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

/** One of the two steps over a run of frames of several half-waves side by side. The stages are copied in and out,
    so that they can stay in registers; GCC keeps them there only in a function of its own.
*/
template <std::size_t numStages, typename Step>
[[gnu::noinline]] void followFrames (std::array<Lanes, numStages>& stages, const LaneBuffer& input, LaneBuffer& output,
                                     int numFrames, Lanes coefficient, Step step)
{
    auto running = stages;

    for (int frame = 0; frame < numFrames; ++frame)
        output.setFrame (frame, step (running, input.getFrame (frame), coefficient));

    stages = running;
}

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

void SaturationProcessor::processBlock (float* const* data, int numSamples)
{
    if (type == Type::classic && state.size() <= Lanes::size())
        return processClassicInLanes (data, numSamples);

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

/** Each half-wave of each channel has a lane. */
void SaturationProcessor::processClassicInLanes (float* const* data, int numSamples)
{
    const Lanes c (coefficient.load());
    const float blockDrive = drive, blockMix = mix;
    const int channels = numChannels;
    const auto firstNeeded = blockMix > 0.0f ? Needed {} : findFirstNeeded (data, numSamples);

    HalfWave<Lanes> waves;
    LaneBuffer inputs, work;

    // The lanes of channels that are not there stay on the other side.
    std::ranges::fill (inputs.values, otherSide);

    const auto forEachStage = [&] (auto visit)
    {
        for (std::size_t lane = 0; lane < state.size(); ++lane)
        {
            for (std::size_t i = 0; i < waves.envelope.size(); ++i)
                visit (state[lane].envelope[i], waves.envelope[i][lane]);

            for (std::size_t i = 0; i < waves.gain.size(); ++i)
                visit (state[lane].gain[i], waves.gain[i][lane]);
        }
    };

    forEachStage ([] (float& own, auto lane) { lane = own; });

    for (int start = firstNeeded.envelopes; start < numSamples; start += LaneBuffer::maxFrames)
    {
        const auto numFrames = std::min (LaneBuffer::maxFrames, numSamples - start);
        for (int channel = 0; channel < channels; ++channel)
        {
            for (int frame = 0; frame < numFrames; ++frame)
            {
                const auto sample = data[channel][start + frame];
                const auto side = sideOf (sample);
                inputs.at (frame, 2 * channel) = side == 0 ? std::abs (sample) : otherSide;
                inputs.at (frame, 2 * channel + 1) = side == 1 ? std::abs (sample) : otherSide;
            }
        }

        // The work buffer holds the envelopes, then the target gains, then the smoothed gains.
        followFrames (waves.envelope, inputs, work, numFrames, c,
                      [] (auto& stages, Lanes input, Lanes k) { return followEnvelope (stages, input, k); });

        if (start + numFrames <= firstNeeded.gains)
            continue;

        for (int i = 0; i < numFrames * LaneBuffer::numLanes; ++i)
            work.values[i] = targetGain (inputs.values[i], work.values[i], blockDrive);

        followFrames (waves.gain, work, work, numFrames, c,
                      [] (auto& stages, Lanes target, Lanes k) { return followTarget (stages, target, k); });

        for (int channel = 0; channel < channels && blockMix > 0.0f; ++channel)
        {
            for (int frame = 0; frame < numFrames; ++frame)
            {
                auto& sample = data[channel][start + frame];
                sample *= blend (work.at (frame, 2 * channel + sideOf (sample)), blockMix);
            }
        }
    }

    forEachStage ([] (float& own, auto lane) { own = lane; });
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
