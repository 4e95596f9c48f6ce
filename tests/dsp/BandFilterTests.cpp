#include "dsp/Filt.h"
#include "dsp/Laws.h"
#include "support/ReferenceBand.h"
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

/** The band filter as the processor drives it: built and given its edges as a preparation does, then fed blocks for
    which both edge smoothers are given their targets first.
*/
class Band
{
public:
    static constexpr auto blockSize = 512;

    Band (double rateToUse, float lowHz, float highHz) : filter (SCFilter::createFilter (3))
    {
        filter->prepareToPlay (rateToUse, 2, blockSize);

        for (const auto channel : { 0, 1 })
        {
            filter->setHz (true, lowHz, channel);
            filter->setHz (false, highHz, channel);
        }
    }

    /** The edges move to where the function gives them for each block, from its first sample, and arrive at its end. */
    void process (Audio& audio, auto edgesForBlock)
    {
        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            const auto numSamples = std::min (blockSize, audio.getNumSamples() - start);
            const auto [lowHz, highHz] = edgesForBlock (start / blockSize);

            for (auto [edge, hz] : { std::pair (&lowEdge, lowHz), std::pair (&highEdge, highHz) })
            {
                edge->setTarget (bandEdgeLaw.toNormalised (hz), numSamples);
                edge->rewind();
            }

            float* rows[] { audio.getWritePointer (0, start), audio.getWritePointer (1, start) };
            filter->processBlock (rows, numSamples, lowEdge, highEdge);
        }
    }

private:
    std::unique_ptr<SCFilter::Filt> filter;
    ParamSmooth lowEdge, highEdge;
};

double peakDb (const Audio& audio, int from)
{
    auto peak = 0.0f;

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        peak = std::max (peak, audio.getMagnitude (channel, from, audio.getNumSamples() - from));

    return juce::Decibels::gainToDecibels ((double) peak, identicalDb);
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

TEST (BandFilter, ForgetsAClickWithinThreeSecondsAtEveryRateAndQualityWhereverTheEdgesAre)
{
    // The Quality multiplies the rate the band is filtered at. From 44.1 kHz on, no edge comes near half of it.
    const struct
    {
        double hostRate;
        int highestFactor;
    } rates[] { { 8000, 4 }, { 11025, 2 }, { 16000, 2 }, { 22050, 2 }, { 32000, 1 }, { 44100, 1 } };

    // The defaults, each extreme, crossed edges, and both edges past half of every low rate.
    const std::pair<float, float> edges[] { { 5000, 10000 }, { 1000, 1000 },  { 1000, 20000 }, { 20000, 20000 },
                                            { 20000, 1000 }, { 15000, 2000 }, { 12000, 19000 } };

    for (const auto [hostRate, highestFactor] : rates)
    {
        for (int factor = 1; factor <= highestFactor; factor *= 2)
        {
            const auto rate = hostRate * factor;
            const auto threeSeconds = (int) (3 * rate);

            for (const auto& [lowHz, highHz] : edges)
            {
                for (const auto isMoving : { false, true })
                {
                    // Moving, the edges swing between these and the defaults from block to block.
                    const auto edgesForBlock = [&] (int block)
                    { return isMoving && block % 2 == 1 ? std::pair (5000.0f, 10000.0f) : std::pair (lowHz, highHz); };

                    Band band (rate, lowHz, highHz);
                    auto audio = silence (2, threeSeconds + (int) (rate / 2));
                    audio.setSample (0, 0, 1.0f);
                    audio.setSample (1, 0, 1.0f);
                    band.process (audio, edgesForBlock);

                    EXPECT_LT (peakDb (audio, threeSeconds), -150.0)
                        << lowHz << " to " << highHz << " Hz at " << hostRate << " Hz, " << factor << "x"
                        << (isMoving ? ", moving" : "");
                }
            }
        }
    }
}

TEST (BandFilter, KeepsEveryBitOfTheArithmeticWhereNoEdgeNearsHalfTheRate)
{
    const struct
    {
        double rate;
        float lowHz, highHz;
        bool isMoving;
    } cases[] { { 8000, 1000, 2000, false },   { 8000, 1000, 2000, true },   { 22050, 5000, 6000, false },
                { 44100, 5000, 10000, false }, { 44100, 2000, 17000, true }, { 48000, 12000, 20000, false },
                { 96000, 5000, 10000, true },  { 96000, 1000, 1000, false } };

    constexpr auto numSamples = 8 * Band::blockSize + 100;

    for (const auto& c : cases)
    {
        // Moving, both edges ramp to a new place in every block.
        const auto edgesForBlock = [&] (int block)
        {
            const auto shift = c.isMoving ? 1.0f + 0.05f * (float) (block % 3) : 1.0f;
            return std::pair (c.lowHz * shift, c.highHz * shift);
        };

        auto audio = noise (2, numSamples);
        Band (c.rate, c.lowHz, c.highHz).process (audio, edgesForBlock);

        // One sample at a time: every edge's value on the way, six high-pass sections and then six low-pass ones.
        auto expected = noise (2, numSamples);

        for (const auto channel : { 0, 1 })
        {
            std::array<std::array<float, 2>, 12> states {};
            ParamSmooth lowEdge, highEdge;

            for (int i = 0; i < numSamples; ++i)
            {
                if (i % Band::blockSize == 0)
                {
                    const auto [lowHz, highHz] = edgesForBlock (i / Band::blockSize);
                    const auto blockLength = std::min (Band::blockSize, numSamples - i);
                    lowEdge.setTarget (bandEdgeLaw.toNormalised (lowHz), blockLength);
                    highEdge.setTarget (bandEdgeLaw.toNormalised (highHz), blockLength);
                    lowEdge.rewind();
                    highEdge.rewind();
                }

                const float g[] { ReferenceBand::warpedCutoff (lowEdge.next(), true, c.rate),
                                  ReferenceBand::warpedCutoff (highEdge.next(), false, c.rate) };
                auto x = expected.getSample (channel, i), highPassed = 0.0f;

                for (std::size_t section = 0; section < states.size(); ++section)
                {
                    highPassed = section == 6 ? x : highPassed;
                    x = ReferenceBand::section (states[section], x, g[section / 6], section < 6);
                }

                // An upper edge at the top of its range leaves the low-pass out.
                if (c.highHz >= 20000.0f)
                    x = highPassed;

                expected.setSample (channel, i, x);
            }
        }

        auto numDifferent = 0;

        for (const auto channel : { 0, 1 })
            for (int i = 0; i < numSamples; ++i)
                numDifferent += audio.getSample (channel, i) != expected.getSample (channel, i);

        EXPECT_EQ (numDifferent, 0) << c.lowHz << " to " << c.highHz << " Hz at " << c.rate
                                    << (c.isMoving ? ", moving" : "");
    }
}
