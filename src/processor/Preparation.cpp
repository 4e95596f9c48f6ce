// Everything that the signal chain allocates is allocated here.

#include "dsp/Laws.h"
#include "processor/ZibiloAudioProcessor.h"

namespace
{
// Audio runs at 8 kHz to 768 kHz. A rate far outside that is a host's mistake, and preparing for it would only hide the
// mistake: the band and the times, which are in Hz and ms, would be off by the same factor. So the processor lets the
// audio through unprocessed, as before any preparation, until the host prepares it for a rate in this range, whose
// rows, windows and delays all fit in a few megabytes.
constexpr auto lowestHostRateHz = 1.0;
constexpr auto highestHostRateHz = 1.0e6;

// A longer block is processed in pieces of this length, which sound the same as the whole. So a host that asks for
// larger blocks, as long as it likes, gets rows of a bounded size. One that asks for none gets rows of a usual size.
constexpr auto longestPreparedBlock = 8192;
constexpr auto blockSizeWhenNoneIsGiven = 512;
} // namespace

void ZibiloAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const std::scoped_lock lock (processingLock);

    // Until a preparation succeeds, blocks pass unchanged, without delay.
    isPrepared = false;

    hostRate = sampleRate;
    hostBlockSize = samplesPerBlock < 1 ? blockSizeWhenNoneIsGiven : std::min (samplesPerBlock, longestPreparedBlock);
    numChannels = getTotalNumInputChannels();

    // The chain runs one or two channels side by side.
    if (! (hostRate >= lowestHostRateHz && hostRate <= highestHostRateHz) || numChannels < 1 || numChannels > 2)
        return setLatencySamples (0);

    try
    {
        prepareChain();
    }
    catch (const std::exception&)
    {
        // Out of memory: an exception would end in the host. The delay's rings may have been left with different
        // lengths, and the next preparation rebuilds them.
        bypassDelay = {};
        return setLatencySamples (0);
    }

    isPrepared = true;
    updateLatency();
}

void ZibiloAudioProcessor::prepareChain()
{
    oversamplingOrder = getChoiceIndex (parameter (Slot::oversample));
    oversampledRate = hostRate * (1 << oversamplingOrder);
    oversampledBlockSize = hostBlockSize << oversamplingOrder;

    layOutRows();
    prepareOversampler();
    prepareSideChain();
    prepareMeters();
    prepareOutputStages();

    // Long enough for every Quality and the lookahead, whether or not they are in use now, so that a change of latency
    // only moves where the bypass reads: the samples it then reads are the signal's own past.
    bypassDelay.prepare (numChannels, longestLatencyInSamples(), hostBlockSize);
}

void ZibiloAudioProcessor::layOutRows()
{
    const auto channels = (std::size_t) numChannels;
    workBlock.resize ((2 * channels + 2) * (std::size_t) oversampledBlockSize);

    auto* unused = workBlock.data();
    const auto takeRow = [&] { return std::exchange (unused, unused + oversampledBlockSize); };

    for (auto* rows : { &bandRows, &gainRows })
    {
        rows->resize (channels);
        std::ranges::generate (*rows, takeRow);
    }

    detectorLevelRow = takeRow();
    minGainRow = takeRow();

    signalRows.assign (channels, nullptr);
}

void ZibiloAudioProcessor::prepareOversampler()
{
    oversampler = std::make_unique<HalfBandOversampler> (numChannels, oversamplingOrder, hostBlockSize);
}

void ZibiloAudioProcessor::prepareSideChain()
{
    const auto inUnits = [this] (Slot::Index slot) { return smoothers[slot].mapping (valueOf (slot)); };

    DynamicsProcessor gainComputer;
    gainComputer.reset (oversampledRate);
    gainComputer.setSettings ({ .ratio = inUnits (Slot::ratio),
                                .thresholdDb = inUnits (Slot::thresh),
                                .kneeWidthDb = inUnits (Slot::knee),
                                .useSideChain = true,
                                .attackMs = inUnits (Slot::atk),
                                .releaseMs = inUnits (Slot::rel) });
    gainComputers.assign ((std::size_t) numChannels, gainComputer);

    sideChainFilter = SCFilter::createFilter (sideChainFilterKind);
    sideChainFilter->prepareToPlay (oversampledRate, numChannels, oversampledBlockSize);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        sideChainFilter->setHz (true, bandEdgeLaw.toHz (valueOf (Slot::freqLo)), channel);
        sideChainFilter->setHz (false, bandEdgeLaw.toHz (valueOf (Slot::freqHi)), channel);
    }

    lookAhead.prepare (oversampledRate, numChannels, oversampledBlockSize);
}

void ZibiloAudioProcessor::prepareMeters()
{
    constexpr auto framesPerSecond = 60.0;

    inputMeter.prepareToPlay (hostRate, hostBlockSize, numChannels, framesPerSecond);
    gainReductionMeter.prepareToPlay (hostRate, hostBlockSize, numChannels, framesPerSecond);
    detectorMeter.prepareToPlay (hostRate, hostBlockSize, 1, framesPerSecond);
}

void ZibiloAudioProcessor::prepareOutputStages()
{
    hicutFilter.prepare (oversampledRate, numChannels);

    saturator.prepare (oversampledRate, numChannels, valueOf (Slot::saturation), valueOf (Slot::mix));
    bypassFade.prepare (oversampledRate, isOn (Slot::bypass));
}

/** In whole samples at the host's rate: the lookahead's window loses its last fraction of a host sample. */
int ZibiloAudioProcessor::latencyInSamples (int order, bool lookaheadOn) const
{
    const auto lookaheadSamples = lookaheadOn ? LookAheadProcessor::windowSizeAt (hostRate * (1 << order)) >> order : 0;
    return (int) HalfBandOversampler::latencyInSamples (order) + lookaheadSamples;
}

int ZibiloAudioProcessor::longestLatencyInSamples() const
{
    auto longest = 0;

    for (int order = 0; order <= HalfBandOversampler::maxOrder; ++order)
        longest = std::max (longest, latencyInSamples (order, true));

    return longest;
}

/** The host hears of it only when the latency has changed. */
void ZibiloAudioProcessor::updateLatency()
{
    setLatencySamples (latencyInSamples (oversamplingOrder, isOn (Slot::lookahead)));
}
