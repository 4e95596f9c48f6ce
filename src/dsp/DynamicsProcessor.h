#pragma once

#include "dsp/AudioDetector.h"

#include <span>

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

    /** The same for the gain computers of several channels at once, one side-chain and one gain row each. Side by
        side, one channel's recursion runs while another's waits for its last step, and each gives what it would
        alone.
    */
    static void computeGains (std::span<DynamicsProcessor> computers, const float* const* sideChains,
                              float* const* gains, float* levels, int numSamples);

    DynamicsSettings getSettings() const { return settings; }
    void setSettings (const DynamicsSettings& newSettings);

    double getDetectorLevel() const { return detector.detectorLevel; }

private:
    template <std::size_t numChannels>
    static void computeGainsSideBySide (DynamicsProcessor* computers, const float* const* sideChains,
                                        float* const* gains, float* levels, int numSamples);

    /** The detector's level at and below which the gain is 1, or -1 where there is no such range. */
    double getQuietLevel() const;

    void updateGain (double levelDb);
    double getHalfKneeDb() const;
    double compress (double levelDb) const;
    double expand (double levelDb) const;

    DynamicsSettings settings;
    AudioDetector detector;
    double sideChainSample = 0.0;
};
