#pragma once

#include "dsp/AudioDetector.h"

enum class DynamicsMode
{
    compressor,
    expander
};

struct DynamicsSettings
{
    double ratio = 50.0;
    double thresholdDb = -10.0;
    double kneeWidthDb = 10.0; ///< Of either sign; kept as its magnitude.
    bool limitOrGate = false;  ///< Makes the compressor a limiter and the expander a gate.
    bool softKnee = true;
    bool useSideChain = false;
    DynamicsMode mode = DynamicsMode::compressor;
    double attackMs = 0.0;
    double releaseMs = 0.0;
    double outputGainDb = 0.0;

    double gainReduction = 1.0;   ///< An output: the linear gain of the last sample.
    double gainReductionDb = 0.0; ///< An output: the same in dB.
};

/** One channel's gain computer: a level detector and a compressor or expander curve. For one thread at a time. */
class DynamicsProcessor : public IAudioSignalProcessor
{
public:
    bool reset (double sampleRate) override;
    double processAudioSample (double input) override;
    bool canProcessAudioFrame() override { return false; }
    void enableAuxInput (bool shouldEnable) override { settings.useSideChain = shouldEnable; }

    /** Takes the side-chain sample that the next processAudioSample() detects on. */
    double processAuxInputAudioSample (double input) override { return sideChainSample = input; }

    /** The same for a block of side-chain samples, after a reset(): writes each one's gain, and raises each of the
       levels to the detector's.
    */
    void computeGains (const float* sideChain, float* gains, float* levels, int numSamples);

    DynamicsSettings getSettings() const { return settings; }
    void setSettings (const DynamicsSettings& newSettings);

    double getDetectorLevel() const { return detector.detectorLevel; }

private:
    void updateGain (double levelDb);
    double getHalfKneeDb() const;
    double compress (double levelDb) const;
    double expand (double levelDb) const;

    DynamicsSettings settings;
    AudioDetector detector;
    double sideChainSample = 0.0;
};
