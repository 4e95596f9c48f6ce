/*
 * Gives a band filter its default routes, each of which ends in the one-sample process() of the
 * subclass, and picks that subclass by number. The block forms loop over samples inside channels,
 * and the automated ones ignore their ramps unless overridden. Until prepareToPlay() has run,
 * numChannels is 0 and the forms for every channel do nothing.
 */
#include "dsp/Filt.h"

#include "dsp/JuceFilterHard.h"
#include "dsp/JuceFilterHard2.h"
#include "dsp/OriginalFilter.h"

namespace SCFilter
{
void Filt::prepareToPlay (double newSampleRate, int newNumChannels, int newBlockSize)
{
    // Preparing again would lose what the filter holds: JuceFilter's prepare() clears its states
    // and puts every edge back to 2000 Hz.
    if (newSampleRate == sampleRate && newNumChannels == numChannels && newBlockSize == blockSize)
        return;

    sampleRate = newSampleRate;
    numChannels = newNumChannels;
    blockSize = newBlockSize;
    prepare();
}

void Filt::process (float* data, int channel, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        data[i] = process (data[i], channel);
}

void Filt::process (float** data, int numSamples)
{
    for (int channel = 0; channel < numChannels; ++channel)
        process (data[channel], channel, numSamples);
}

void Filt::processAutomated (float* data, int channel, int numSamples, ParamSmooth&, ParamSmooth&)
{
    process (data, channel, numSamples);
}

void Filt::processAutomated (float** data, int numSamples, ParamSmooth&, ParamSmooth&)
{
    process (data, numSamples);
}

void Filt::processBlock (float* const* data, int numSamples, ParamSmooth& lowEdge, ParamSmooth& highEdge)
{
    // Channel 0 goes first, as processAutomated() requires.
    for (int channel = 0; channel < numChannels; ++channel)
        processAutomated (data[channel], channel, numSamples, lowEdge, highEdge);
}

std::unique_ptr<Filt> createFilter (int kind)
{
    switch (kind)
    {
        case 1: return std::make_unique<JuceFilter>();
        case 2: return std::make_unique<JuceFilterHard>();
        case 3: return std::make_unique<JuceFilterHard2>();
        default: return std::make_unique<OriginalFilter>();
    }
}
} // namespace SCFilter
