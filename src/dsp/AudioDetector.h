#pragma once

#include "dsp/IAudioSignalProcessor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

enum class DetectMode
{
    peak,
    meanSquare,
    rms
};

struct DetectorSettings
{
    double attackMs = 0.0;
    double releaseMs = 0.0;
    DetectMode detectMode = DetectMode::peak;
    bool outputDb = false;
    bool clampToUnity = true;
};

/** An envelope follower with separate attack and release times. For one thread at a time. */
class AudioDetector : public IAudioSignalProcessor
{
public:
    /** The level that an envelope of 0 is reported as. */
    static constexpr double silenceDb = -96.0;

    bool reset (double newSampleRate) override;
    double processAudioSample (double input) override;
    bool canProcessAudioFrame() override { return false; }
    void setSampleRate (double newSampleRate) override;

    /** The two halves of processAudioSample(): a step of the envelope, which gives a linear level, and that level in
     * dB. */
    double follow (double input);
    static double toDecibels (double level)
    {
        return level > 0.0 ? std::log (level) * (20.0 / std::numbers::ln10) : silenceDb;
    }

    DetectorSettings getSettings() const { return settings; }
    void setSettings (const DetectorSettings& newSettings);

    /** The last level above 0 that was reported in dB, as a linear value. */
    double detectorLevel = 1.0e-5f;

private:
    void updateCoefficients();

    DetectorSettings settings;
    double attackCoeff = 0.0;
    double releaseCoeff = 0.0;
    double sampleRate = 44100.0;
    double envelope = 0.0;
};

inline double AudioDetector::follow (double input)
{
    const auto rectified = settings.detectMode == DetectMode::peak ? std::abs (input) : input * input;
    const auto attacked = attackCoeff * (envelope - rectified) + rectified;
    const auto released = releaseCoeff * (envelope - rectified) + rectified;

    // The quicker of the two ends higher on the way up and lower on the way down. So no test of the direction is
    // needed, which on a noisy band would be mispredicted half the time.
    envelope = attackCoeff < releaseCoeff ? std::max (attacked, released) : std::min (attacked, released);

    // Both tests are written so that they also catch an envelope that is not a number.
    if (settings.clampToUnity && ! (envelope < 1.0))
        envelope = 1.0;

    if (! (envelope >= underflowBound)) [[unlikely]]
        return envelope = 0.0;

    const auto level = settings.detectMode == DetectMode::rms ? std::sqrt (envelope) : envelope;

    if (settings.outputDb)
        detectorLevel = level;

    return level;
}
