#include "dsp/AudioDetector.h"

#include <cmath>

namespace
{
/** The one-pole coefficient that leaves 36.8 % of a step after the given time. */
double coefficientFor (double ms, double sampleRate)
{
    constexpr auto logOfRemainder = -0.9996723408132061;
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
    const auto rectified = settings.detectMode == DetectMode::peak ? std::abs (input) : input * input;
    envelope = (rectified > envelope ? attackCoeff : releaseCoeff) * (envelope - rectified) + rectified;

    // Both tests are written so that they also catch an envelope that is not a number.
    if (settings.clampToUnity && ! (envelope < 1.0))
        envelope = 1.0;

    if (! (envelope >= underflowBound))
        envelope = 0.0;

    const auto level = settings.detectMode == DetectMode::rms ? std::sqrt (envelope) : envelope;

    if (! settings.outputDb)
        return level;

    if (level <= 0.0)
        return silenceDb;

    detectorLevel = level;
    return 20.0 * std::log10 (level);
}
