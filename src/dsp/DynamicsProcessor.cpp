/*
 * Derives the gain of a compressor, limiter, expander or gate from a detected level. A level in dB
 * goes to updateGain(), which asks compress() or expand() for the output level and turns the
 * difference into a factor. processAudioSample() applies that factor to the signal, while
 * computeGains() only writes out the gains for a side chain and skips the logarithm at quiet
 * levels. The current gain is stored in the settings, so setSettings() replaces it until the next
 * sample is processed.
 */
#include "dsp/DynamicsProcessor.h"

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

    // The curves need levels in dB, including those above full scale, and a new detector gives
    // clamped linear ones. So reset() has to come before processing. setSettings() starts from the
    // detector's own settings and thereby keeps these two.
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

// levels is read as well as written. Each entry becomes the highest of what the caller put there
// and the channels' levels, so the caller has to fill it first.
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
    std::array<double, numChannels> quietUpTo;
    std::array<AudioDetector, numChannels> followers; // copies can stay in registers

    for (std::size_t channel = 0; channel < numChannels; ++channel)
    {
        // A quiet level of -1 lies below any level that follow() returns, so every sample then
        // takes the full calculation.
        quietUpTo[channel] = computers[channel].getQuietLevel();
        followers[channel] = computers[channel].detector;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        auto level = levels[i];

        for (std::size_t channel = 0; channel < numChannels; ++channel)
        {
            auto& computer = computers[channel];
            auto& follower = followers[channel];

            if (const auto detected = follower.follow (sideChains[channel][i]); detected > quietUpTo[channel])
            {
                computer.updateGain (AudioDetector::toDecibels (detected));
            }
            else
            {
                // What updateGain() would arrive at as well, since compress() returns such a level
                // unchanged.
                computer.settings.gainReduction = 1.0;
                computer.settings.gainReductionDb = 0.0;
            }

            gains[channel][i] = (float) computer.settings.gainReduction;
            // detectorLevel stays at the last level above 0, so the reported level does not fall
            // to 0 when the envelope does.
            level = std::max (level, (float) follower.detectorLevel);
        }

        levels[i] = level;
    }

    // Without writing the copies back, the next block would start from the envelope of this
    // block's beginning.
    for (std::size_t channel = 0; channel < numChannels; ++channel)
        computers[channel].detector = followers[channel];
}

/** Most of a voice lies below the knee, where a compressor's gain is 1 without any logarithm. */
double DynamicsProcessor::getQuietLevel() const
{
    // A threshold of -20 dB with a knee of 10 dB starts at -25 dB, a linear level of about 0.056.
    // If the knee started below silenceDb, even an envelope of 0 would be reported above it and be
    // compressed, so there is no quiet range then.
    const auto kneeStartDb = settings.thresholdDb - getHalfKneeDb();
    const auto hasQuietRange = settings.mode == DynamicsMode::compressor && kneeStartDb >= AudioDetector::silenceDb;
    return hasQuietRange ? decibelsToGain (kneeStartDb) : -1.0;
}

void DynamicsProcessor::updateGain (double levelDb)
{
    const auto outputDb = settings.mode == DynamicsMode::compressor ? compress (levelDb) : expand (levelDb);

    // With a threshold of -20 dB and a ratio of 4, a level of -10 dB comes out at -17.5 dB, so the
    // gain is -7.5 dB or about 0.42.
    settings.gainReductionDb = outputDb - levelDb;
    settings.gainReduction = decibelsToGain (settings.gainReductionDb);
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

    // The parabola meets the straight lines at both ends of the knee. With a ratio of 4 and a knee
    // of 10 dB it takes off 0.94 dB at the threshold and 3.75 dB at the upper end, as the line
    // beyond does.
    if (overDb < halfKneeDb)
        return levelDb + (slope - 1.0) * square (overDb + halfKneeDb) / (4.0 * halfKneeDb);

    return settings.thresholdDb + overDb * slope;
}

double DynamicsProcessor::expand (double levelDb) const
{
    // Low enough for the gain to come out as exactly 0, yet finite, so the subtraction in
    // updateGain() stays finite for finite levels.
    constexpr auto closedGateDb = -1.0e34;

    const auto overDb = levelDb - settings.thresholdDb;
    const auto halfKneeDb = getHalfKneeDb();

    if (overDb >= halfKneeDb)
        return levelDb;

    // The mirror image of the compressor's knee. With a ratio of 2 and a knee of 10 dB it takes
    // off 1.25 dB at the threshold and 5 dB at the lower end, where the expander's line takes
    // over.
    if (overDb > -halfKneeDb)
        return levelDb - (settings.ratio - 1.0) * square (overDb - halfKneeDb) / (4.0 * halfKneeDb);

    return settings.limitOrGate ? closedGateDb : settings.thresholdDb + overDb * settings.ratio;
}
