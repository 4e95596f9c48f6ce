#include "dsp/SaturationProcessor.h"

#include "dsp/Lanes.h"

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

/** Anything below 0 counts as 0. Only in a function of its own does GCC keep the copy of the stages in registers. */
template <std::size_t numStages>
[[gnu::noinline]] void smoothFrames (std::array<Lanes, numStages>& stages, const LaneBuffer& input, LaneBuffer& output,
                                     int numFrames, Lanes coefficient)
{
    auto running = stages;

    for (int frame = 0; frame < numFrames; ++frame)
        output.setFrame (frame, smooth (running, Lanes::max (input.getFrame (frame), 0.0f), coefficient));

    stages = running;
}

/** Which of a channel's two half-waves a sample belongs to. A sample of 0 counts as negative. */
int sideOf (float sample)
{
    return sample > 0.0f ? 0 : 1;
}

/** What a half-wave gets in place of a magnitude while the sample is on the other side. */
constexpr auto otherSide = -1.0f;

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
    auto& own = state[(std::size_t) (2 * channel + sideOf (sample))];
    auto& other = state[(std::size_t) (2 * channel + 1 - sideOf (sample))];

    const float c = coefficient;
    const auto magnitude = std::abs (sample);
    const auto envelope = smooth (own.envelope, magnitude, c);
    sample *= blend (smooth (own.gain, targetGain (magnitude, envelope, drive), c), mix);

    smooth (other.envelope, 0.0f, c);
    smooth (other.gain, 1.0f, c);
}

void SaturationProcessor::processBlock (float* const* data, int numSamples)
{
    if (type == Type::classic && state.size() <= Lanes::size())
        return processClassicInLanes (data, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            process (data[channel][i], channel);
}

/** Each half-wave of each channel has a lane. */
void SaturationProcessor::processClassicInLanes (float* const* data, int numSamples)
{
    const Lanes c (coefficient.load());
    const float blockDrive = drive, blockMix = mix;
    const int channels = numChannels;

    HalfWave<Lanes> waves;
    LaneBuffer magnitudes, work;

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

    // Unheard, the gain stages only have to end up where they would have, and they forget their older targets. The
    // envelopes cannot skip a sample: after a silence, whether one has decayed to exactly 0 decides its target.
    const auto gainsNeededFrom =
        blockMix > 0.0f ? 0 : std::max (0, numSamples - (int) (gainMemoryMs * 0.001 * sampleRate));

    for (int start = 0; start < numSamples; start += LaneBuffer::maxFrames)
    {
        const auto numFrames = std::min (LaneBuffer::maxFrames, numSamples - start);
        std::ranges::fill (magnitudes.values, otherSide);

        for (int channel = 0; channel < channels; ++channel)
            for (int frame = 0; frame < numFrames; ++frame)
                magnitudes.at (frame, 2 * channel + sideOf (data[channel][start + frame])) =
                    std::abs (data[channel][start + frame]);

        // The work buffer holds the envelopes, then the target gains, then the smoothed gains.
        smoothFrames (waves.envelope, magnitudes, work, numFrames, c);

        if (start + numFrames <= gainsNeededFrom)
            continue;

        for (int i = 0; i < numFrames * LaneBuffer::numLanes; ++i)
            work.values[i] = targetGain (magnitudes.values[i], work.values[i], blockDrive);

        smoothFrames (waves.gain, work, work, numFrames, c);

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
