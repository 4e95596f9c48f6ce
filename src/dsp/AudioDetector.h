#pragma once

#include "dsp/IAudioSignalProcessor.h"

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
