#include "dsp/DynamicsProcessor.h"

#include <cmath>

namespace
{
double square (double x)
{
    return x * x;
}

double decibelsToGain (double db)
{
    return std::pow (10.0, db / 20.0);
}
} // namespace

bool DynamicsProcessor::reset (double sampleRate)
{
    sideChainSample = 0.0;
    detector.reset (sampleRate);

    auto detectorSettings = detector.getSettings();
    detectorSettings.outputDb = true;
    detectorSettings.clampToUnity = false;
    detector.setSettings (detectorSettings);
    return true;
}

void DynamicsProcessor::setSettings (const DynamicsSettings& newSettings)
{
    settings = newSettings;
    settings.kneeWidthDb = std::abs (settings.kneeWidthDb);

    auto detectorSettings = detector.getSettings();
    detectorSettings.attackMs = settings.attackMs;
    detectorSettings.releaseMs = settings.releaseMs;
    detector.setSettings (detectorSettings);
}

double DynamicsProcessor::processAudioSample (double input)
{
    const auto levelDb = detector.processAudioSample (settings.useSideChain ? sideChainSample : input);
    const auto outputDb = settings.mode == DynamicsMode::compressor ? compress (levelDb) : expand (levelDb);

    settings.gainReductionDb = outputDb - levelDb;
    settings.gainReduction = decibelsToGain (settings.gainReductionDb);
    return settings.gainReduction * input * decibelsToGain (settings.outputGainDb);
}

// In both curves a hard knee is a knee of width 0, which no level lies inside: nothing divides by that width.

double DynamicsProcessor::compress (double levelDb) const
{
    const auto overDb = levelDb - settings.thresholdDb;
    const auto halfKneeDb = settings.softKnee ? settings.kneeWidthDb / 2.0 : 0.0;
    const auto slope = settings.limitOrGate ? 0.0 : 1.0 / settings.ratio;

    if (overDb <= -halfKneeDb)
        return levelDb;

    if (overDb < halfKneeDb)
        return levelDb + (slope - 1.0) * square (overDb + halfKneeDb) / (4.0 * halfKneeDb);

    return settings.thresholdDb + overDb * slope;
}

double DynamicsProcessor::expand (double levelDb) const
{
    constexpr auto closedGateDb = -1.0e34;

    const auto overDb = levelDb - settings.thresholdDb;
    const auto halfKneeDb = settings.softKnee && ! settings.limitOrGate ? settings.kneeWidthDb / 2.0 : 0.0;

    if (overDb >= halfKneeDb)
        return levelDb;

    if (overDb > -halfKneeDb)
        return levelDb - (settings.ratio - 1.0) * square (overDb - halfKneeDb) / (4.0 * halfKneeDb);

    return settings.limitOrGate ? closedGateDb : settings.thresholdDb + overDb * settings.ratio;
}
