#include "dsp/SaturationProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
/** Runs one sample through one-pole low-passes in series. */
template <std::size_t numStages>
float smooth (std::array<float, numStages>& stages, float input, float coefficient)
{
    for (auto& stage : stages)
        input = stage += coefficient * (input - stage);

    return input;
}

/** The gain that puts a sample on the arctangent curve whose ceiling the envelope and the drive set. */
float targetGain (float magnitude, float envelope, float drive)
{
    constexpr auto smallestMagnitude = 1.0e-16f;

    const auto gain =
        (envelope / drive) * std::atan (drive * magnitude / envelope) / std::max (magnitude, smallestMagnitude);
    return std::isnan (gain) ? 1.0f : gain; // Silence over an empty envelope is 0 / 0.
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
        channelState.assign ((std::size_t) newNumChannels, {});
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
    auto& state = channelState[(std::size_t) channel];
    auto& own = sample > 0.0f ? state.positive : state.negative;
    auto& other = sample > 0.0f ? state.negative : state.positive;

    const float c = coefficient;
    const auto magnitude = std::abs (sample);
    const auto envelope = smooth (own.envelope, magnitude, c);
    const auto gain = smooth (own.gain, targetGain (magnitude, envelope, drive), c);

    smooth (other.envelope, 0.0f, c);
    smooth (other.gain, 1.0f, c);

    sample *= (1.0f - mix) * (1.0f - gain) + gain;
}
