#include "dsp/SaturationProcessor.h"

#include "dsp/Lanes.h"

#include <numbers>

namespace
{
/** Runs one sample through one-pole low-passes in series. */
template <typename Sample, std::size_t numStages>
Sample smooth (std::array<Sample, numStages>& stages, Sample input, Sample coefficient)
{
    for (auto& stage : stages)
        input = stage += coefficient * (input - stage);

    return input;
}

/** Which of a channel's two half-waves a sample belongs to. A sample of 0 counts as negative. */
int sideOf (float sample)
{
    return sample > 0.0f ? 0 : 1;
}

/** What a half-wave gets in place of a magnitude while the sample is on the other side. */
constexpr auto otherSide = -1.0f;

/** The angle of the point (x, y) in the first quadrant, to within 2e-7 of itself; not a number at the origin. Unlike
   the library's it has neither calls nor branches, so that a loop over it vectorises.
*/
inline float arctangent (float y, float x)
{
    // Abramowitz and Stegun 4.4.49, for ratios from 0 to 1.
    constexpr float series[] { 0.0028662257f,  -0.0161657367f, 0.0429096138f,
                               -0.0752896400f, 0.1065626393f,  -0.1420889944f,
                               0.1999355085f,  -0.3333314528f, 1.0f };

    const auto ratio = std::min (x, y) / std::max (x, y);
    auto sum = 0.0f;

    for (const auto term : series)
        sum = sum * (ratio * ratio) + term;

    return y > x ? std::numbers::pi_v<float> / 2.0f - ratio * sum : ratio * sum;
}

/** The gain that puts a sample on the arctangent curve whose ceiling the envelope and the drive set. */
inline float targetGain (float magnitude, float envelope, float drive)
{
    constexpr auto smallestMagnitude = 1.0e-16f;

    const auto gain =
        envelope * arctangent (drive * magnitude, envelope) / (drive * std::max (magnitude, smallestMagnitude));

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

    constexpr auto halfLifeMs = 0.085 / 3.0;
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

    for (int start = 0; start < numSamples; start += LaneBuffer::maxFrames)
    {
        const auto numFrames = std::min (LaneBuffer::maxFrames, numSamples - start);
        std::ranges::fill (magnitudes.values, otherSide);

        for (int channel = 0; channel < channels; ++channel)
            for (int frame = 0; frame < numFrames; ++frame)
                magnitudes.at (frame, 2 * channel + sideOf (data[channel][start + frame])) =
                    std::abs (data[channel][start + frame]);

        // The work buffer holds the envelopes, then the target gains, then the smoothed gains.
        for (int frame = 0; frame < numFrames; ++frame)
            work.setFrame (frame, smooth (waves.envelope, Lanes::max (magnitudes.getFrame (frame), 0.0f), c));

        for (int i = 0; i < numFrames * LaneBuffer::numLanes; ++i)
            work.values[i] = targetGain (magnitudes.values[i], work.values[i], blockDrive);

        for (int frame = 0; frame < numFrames; ++frame)
            work.setFrame (frame, smooth (waves.gain, work.getFrame (frame), c));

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
