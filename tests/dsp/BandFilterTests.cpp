#include "dsp/Filt.h"
#include "dsp/Laws.h"
#include "support/Signals.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

namespace
{
constexpr auto length = 2048;

std::unique_ptr<SCFilter::Filt> makeFilter (int kind, double rate, float lowHz, float highHz)
{
    auto filter = SCFilter::createFilter (kind);
    filter->prepareToPlay (rate, 2, length);

    for (const auto channel : { 0, 1 })
    {
        filter->setHz (true, lowHz, channel);
        filter->setHz (false, highHz, channel);
    }

    return filter;
}

Audio filterNoise (SCFilter::Filt& filter)
{
    auto audio = noise (2, length);
    float* rows[] { audio.getWritePointer (0), audio.getWritePointer (1) };
    filter.process (rows, length);
    return audio;
}

/** The same noise through JUCE's own filters. A cutoff of 0 leaves that edge out. */
Audio linkwitzRileyNoise (int numStages, double rate, float lowHz, float highHz)
{
    using Type = juce::dsp::LinkwitzRileyFilterType;

    auto audio = noise (2, length);
    juce::dsp::AudioBlock<float> block (audio);

    for (const auto& [type, hz] : { std::pair (Type::highpass, lowHz), std::pair (Type::lowpass, highHz) })
    {
        for (int stage = 0; stage < numStages && hz > 0.0f; ++stage)
        {
            juce::dsp::LinkwitzRileyFilter<float> filter;
            filter.prepare ({ rate, length, 2 });
            filter.setType (type);
            filter.setCutoffFrequency (hz);
            filter.process (juce::dsp::ProcessContextReplacing (block));
        }
    }

    return audio;
}

ParamSmooth edgeAt (float hz)
{
    ParamSmooth edge;
    edge.setTarget (bandEdgeLaw.toNormalised (hz), length);
    return edge;
}
} // namespace

TEST (BandFilter, StacksLinkwitzRileySlopesAtTheCorrectedEdges)
{
    const struct
    {
        int kind;
        double rate;
        float lowHz, highHz, lowCutoffHz, highCutoffHz;
    } cases[] { { 1, 48000, 3000, 6000, 3000, 6000 },           { 1, 48000, 2000, 10000, 2000, 10000 },
                { 2, 48000, 3000, 6000, 3000, 6000 },           { 3, 44100, 3000, 6000, 1785.216f, 9217.285f },
                { 3, 96000, 3000, 6000, 1793.209f, 9641.522f }, { 3, 44100, 1000, 19000, 694.898f, 20000 },
                { 3, 44100, 1000, 20000, 694.898f, 0 } };

    for (const auto& c : cases)
    {
        // One slope at each edge, at the edges as given, runs in the same order as JUCE's and so to the same bit.
        const auto mostDb = c.kind == 1 ? identicalDb : -100.0;

        EXPECT_LE (differenceDb (filterNoise (*makeFilter (c.kind, c.rate, c.lowHz, c.highHz)),
                                 linkwitzRileyNoise (c.kind, c.rate, c.lowCutoffHz, c.highCutoffHz)),
                   mostDb)
            << "kind " << c.kind << " up to " << c.highHz << " Hz at " << c.rate;
    }
}

TEST (BandFilter, AnyOtherKindIsASecondOrderPairThatKeepsItsEdgesWhenPreparedAgain)
{
    auto expected = noise (2, length);

    for (const auto channel : { 0, 1 })
    {
        for (const auto& coefficients : { juce::IIRCoefficients::makeHighPass (96000.0, 3000.0, 0.707),
                                          juce::IIRCoefficients::makeLowPass (96000.0, 6000.0, 0.707) })
        {
            juce::IIRFilter filter;
            filter.setCoefficients (coefficients);
            filter.processSamples (expected.getWritePointer (channel), length);
        }
    }

    for (const auto kind : { 0, 4 })
    {
        const auto filter = makeFilter (kind, 48000.0, 3000.0f, 6000.0f);
        filterNoise (*filter);
        filter->prepareToPlay (96000.0, 2, length);

        EXPECT_LT (differenceDb (filterNoise (*filter), expected), -110.0);
    }
}

TEST (BandFilter, EveryFormContinuesTheSameState)
{
    for (const auto kind : { 0, 1, 2, 3 })
    {
        // Kind 3 runs its slopes in another order when automated, so only the lower edge's state can carry over.
        const auto highHz = kind == 3 ? 20000.0f : 6000.0f;
        const auto filter = makeFilter (kind, 48000.0, 3000.0f, highHz);
        auto lowEdge = edgeAt (3000.0f), highEdge = edgeAt (highHz);
        auto audio = noise (2, length);

        for (const auto channel : { 0, 1 })
        {
            auto* samples = audio.getWritePointer (channel);
            samples[0] = filter->process (samples[0], channel);
            filter->process (samples + 1, channel, 999);
            filter->prepareToPlay (48000.0, 2, length);
            filter->processAutomated (samples + 1000, channel, length - 1000, lowEdge, highEdge);
        }

        EXPECT_LT (differenceDb (audio, filterNoise (*makeFilter (kind, 48000.0, 3000.0f, highHz))), -110.0) << kind;
    }
}

TEST (BandFilter, PassesEverythingWithBothEdgesBypassed)
{
    for (const auto kind : { 0, 1, 2, 3 })
    {
        const auto filter = makeFilter (kind, 48000.0, 3000.0f, 6000.0f);
        filter->bypassHighPass = filter->bypassLowPass = true;

        EXPECT_EQ (differenceDb (filterNoise (*filter), noise (2, length)), identicalDb) << kind;
    }
}
