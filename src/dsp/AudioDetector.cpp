/*
 * Keeps the attack and release coefficients in step with the sample rate and the settings, while
 * the envelope runs on through such changes until reset() clears it.
 */
#include "dsp/AudioDetector.h"

#include <cmath>

namespace
{
/** The one-pole coefficient that leaves 36.8 % of a step after the given time. */
double coefficientFor (double ms, double sampleRate)
{
    constexpr auto logOfRemainder = -0.9996723408132061;
    // A time of 0 gives a coefficient of 0, so the envelope jumps straight to its input and
    // nothing divides by 0. At 48 kHz, 10 ms are 480 samples and give about 0.9979.
    return ms == 0.0 ? 0.0 : std::exp (logOfRemainder / ((sampleRate * ms) * 0.001));
}
} // namespace

bool AudioDetector::reset (double newSampleRate)
{
    setSampleRate (newSampleRate);
    envelope = 0.0;
    return true;
}

void AudioDetector::setSampleRate (double newSampleRate)
{
    if (newSampleRate == sampleRate)
        return;

    sampleRate = newSampleRate;
    updateCoefficients();
}

void AudioDetector::setSettings (const DetectorSettings& newSettings)
{
    settings = newSettings;
    updateCoefficients();
}

void AudioDetector::updateCoefficients()
{
    attackCoeff = coefficientFor (settings.attackMs, sampleRate);
    releaseCoeff = coefficientFor (settings.releaseMs, sampleRate);
}

double AudioDetector::processAudioSample (double input)
{
    const auto level = follow (input);
    return settings.outputDb ? toDecibels (level) : level;
}
