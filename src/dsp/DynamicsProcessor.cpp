#include "dsp/DynamicsProcessor.h"

#include <algorithm>
#include <array>
#include <numbers>

namespace
{
double square (double x)
{
    return x * x;
}

double decibelsToGain (double db)
{
    return db == 0.0 ? 1.0 : std::exp (db * (std::numbers::ln10 / 20.0));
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
    updateGain (detector.processAudioSample (settings.useSideChain ? sideChainSample : input));
    return settings.gainReduction * input * decibelsToGain (settings.outputGainDb);
}

void DynamicsProcessor::computeGains (const float* sideChain, float* gains, float* levels, int numSamples)
{
    computeGainsSideBySide<1> (this, &sideChain, &gains, levels, numSamples);
}

void DynamicsProcessor::computeGains (std::span<DynamicsProcessor> computers, const float* const* sideChains,
                                      float* const* gains, float* levels, int numSamples)
{
    if (computers.size() == 2)
        return computeGainsSideBySide<2> (computers.data(), sideChains, gains, levels, numSamples);

    for (std::size_t channel = 0; channel < computers.size(); ++channel)
        computers[channel].computeGains (sideChains[channel], gains[channel], levels, numSamples);
}

template <std::size_t numChannels>
void DynamicsProcessor::computeGainsSideBySide (DynamicsProcessor* computers, const float* const* sideChains,
                                                float* const* gains, float* levels, int numSamples)
{
    // The detectors' recursion runs over a stretch first, noting the samples above the quiet range, and the gain law
    // after it over those alone. The recursion then calls nothing and tests the signal only for an underflow, so its
    // state stays in registers, and the law carries nothing from one sample to the next, so the logarithms and
    // exponentials of many samples are under way at once.
    constexpr int stretchLength = 64, shortRunLength = 4;

    std::array<double, numChannels> quietUpTo, envelopes, keptLevels; // the last two can stay in registers
    std::array<std::array<double, stretchLength>, numChannels> detected;
    std::array<std::array<int, stretchLength>, numChannels> loud;

    for (std::size_t channel = 0; channel < numChannels; ++channel)
    {
        quietUpTo[channel] = computers[channel].getQuietLevel();
        envelopes[channel] = computers[channel].detector.getEnvelope();
        keptLevels[channel] = computers[channel].detector.detectorLevel;
    }

    // The ramped form hands over one sample at a time, and so short a run is done in one go.
    for (int i = 0; i < (numSamples < shortRunLength ? numSamples : 0); ++i)
    {
        auto level = levels[i];

        for (std::size_t channel = 0; channel < numChannels; ++channel)
        {
            auto& computer = computers[channel];
            const auto detectedLevel =
                computer.detector.follow (sideChains[channel][i], envelopes[channel], keptLevels[channel]);
            const auto gain = detectedLevel > quietUpTo[channel]
                                  ? computer.gainAt (AudioDetector::toDecibels (detectedLevel))
                                  : Gain {};

            computer.settings.gainReductionDb = gain.db;
            computer.settings.gainReduction = gain.linear;
            gains[channel][i] = (float) gain.linear;
            level = std::max (level, (float) keptLevels[channel]);
        }

        levels[i] = level;
    }

    for (int start = 0; start < (numSamples < shortRunLength ? 0 : numSamples); start += stretchLength)
    {
        const auto length = std::min (stretchLength, numSamples - start);
        std::array<int, numChannels> numLoud {};

        for (int i = 0; i < length; ++i)
        {
            auto level = levels[start + i];

            for (std::size_t channel = 0; channel < numChannels; ++channel)
            {
                const auto detectedLevel = computers[channel].detector.follow (sideChains[channel][start + i],
                                                                               envelopes[channel], keptLevels[channel]);
                detected[channel][(std::size_t) i] = detectedLevel;
                loud[channel][(std::size_t) numLoud[channel]] = i;
                numLoud[channel] += detectedLevel > quietUpTo[channel] ? 1 : 0;
                gains[channel][start + i] = 1.0f;
                level = std::max (level, (float) keptLevels[channel]);
            }

            levels[start + i] = level;
        }

        for (std::size_t channel = 0; channel < numChannels; ++channel)
        {
            auto& computer = computers[channel];
            auto* const channelGains = gains[channel] + start;
            Gain gain;

            for (int k = 0; k < numLoud[channel]; ++k)
            {
                const auto i = loud[channel][(std::size_t) k];
                gain = computer.gainAt (AudioDetector::toDecibels (detected[channel][(std::size_t) i]));
                channelGains[i] = (float) gain.linear;
            }

            const auto lastIsLoud =
                numLoud[channel] > 0 && loud[channel][(std::size_t) numLoud[channel] - 1] == length - 1;
            computer.settings.gainReductionDb = lastIsLoud ? gain.db : 0.0;
            computer.settings.gainReduction = lastIsLoud ? gain.linear : 1.0;
        }
    }

    for (std::size_t channel = 0; channel < numChannels; ++channel)
    {
        computers[channel].detector.setEnvelope (envelopes[channel]);
        computers[channel].detector.detectorLevel = keptLevels[channel];
    }
}

/** Most of a voice lies below the knee, where a compressor's gain is 1 without any logarithm. */
double DynamicsProcessor::getQuietLevel() const
{
    const auto kneeStartDb = settings.thresholdDb - getHalfKneeDb();
    const auto hasQuietRange = settings.mode == DynamicsMode::compressor && kneeStartDb >= AudioDetector::silenceDb;
    return hasQuietRange ? decibelsToGain (kneeStartDb) : -1.0;
}

void DynamicsProcessor::updateGain (double levelDb)
{
    const auto gain = gainAt (levelDb);
    settings.gainReductionDb = gain.db;
    settings.gainReduction = gain.linear;
}

DynamicsProcessor::Gain DynamicsProcessor::gainAt (double levelDb) const
{
    const auto outputDb = settings.mode == DynamicsMode::compressor ? compress (levelDb) : expand (levelDb);
    const auto reductionDb = outputDb - levelDb;
    return { reductionDb, decibelsToGain (reductionDb) };
}

/** A hard knee, which a gate always has, is a knee of width 0. No level lies inside it, so nothing divides by 0. */
double DynamicsProcessor::getHalfKneeDb() const
{
    const auto isGate = settings.mode == DynamicsMode::expander && settings.limitOrGate;
    return settings.softKnee && ! isGate ? settings.kneeWidthDb / 2.0 : 0.0;
}

double DynamicsProcessor::compress (double levelDb) const
{
    const auto overDb = levelDb - settings.thresholdDb;
    const auto halfKneeDb = getHalfKneeDb();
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
    const auto halfKneeDb = getHalfKneeDb();

    if (overDb >= halfKneeDb)
        return levelDb;

    if (overDb > -halfKneeDb)
        return levelDb - (settings.ratio - 1.0) * square (overDb - halfKneeDb) / (4.0 * halfKneeDb);

    return settings.limitOrGate ? closedGateDb : settings.thresholdDb + overDb * settings.ratio;
}
