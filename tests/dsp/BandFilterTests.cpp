#include "dsp/Filt.h"
#include "dsp/JuceFilterHard2.h"
#include "dsp/Laws.h"
#include "support/ReferenceBand.h"
#include "support/Signals.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <bit>
#include <cstdint>

namespace
{
constexpr auto length = 2048;

using SteadyForm = SCFilter::JuceFilterHard2::SteadyForm;

/** Every form of the steady band filter that this processor runs. */
std::vector<SteadyForm> steadyForms()
{
    std::vector forms { SteadyForm::fourLanes };

    if (SCFilter::JuceFilterHard2::widestSteadyForm() == SteadyForm::eightLanes)
        forms.push_back (SteadyForm::eightLanes);

    return forms;
}

const char* nameOf (SteadyForm form)
{
    return form == SteadyForm::fourLanes ? "four lanes" : "eight lanes";
}

std::unique_ptr<SCFilter::Filt> makeFilter (int kind, double rate, float lowHz, float highHz,
                                            SteadyForm form = SteadyForm::fourLanes)
{
    auto filter = SCFilter::createFilter (kind);
    filter->prepareToPlay (rate, 2, length);

    if (auto* const hard2 = dynamic_cast<SCFilter::JuceFilterHard2*> (filter.get()))
        hard2->setSteadyForm (form);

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
    Band (double rate, float lowHz, float highHz, int numChannelsToUse = 2, int blockSizeToUse = 512,
          SteadyForm form = SCFilter::JuceFilterHard2::widestSteadyForm())
        : filter (std::make_unique<SCFilter::JuceFilterHard2>()),
          numChannels (numChannelsToUse),
          blockSize (blockSizeToUse)
    {
        filter->setSteadyForm (form);
        filter->prepareToPlay (rate, numChannels, blockSize);

        for (int channel = 0; channel < numChannels; ++channel)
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

            std::vector<float*> rows;

            for (int channel = 0; channel < numChannels; ++channel)
                rows.push_back (audio.getWritePointer (channel, start));

            filter->processBlock (rows.data(), numSamples, lowEdge, highEdge);
        }
    }

private:
    std::unique_ptr<SCFilter::JuceFilterHard2> filter;
    ParamSmooth lowEdge, highEdge;
    const int numChannels, blockSize;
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
        for (const auto form : kind == 3 ? steadyForms() : std::vector { SteadyForm::fourLanes })
        {
            // Kind 3 runs its slopes in another order when automated, so only the lower edge's state can carry over.
            const auto highHz = kind == 3 ? 20000.0f : 6000.0f;
            const auto filter = makeFilter (kind, 48000.0, 3000.0f, highHz, form);
            auto lowEdge = edgeAt (3000.0f), highEdge = edgeAt (highHz);
            auto audio = noise (2, length);

            for (const auto channel : { 0, 1 })
            {
                auto* samples = audio.getWritePointer (channel);
                samples[0] = filter->process (samples[0], channel);
                filter->process (samples + 1, channel, 999);
                filter->prepareToPlay (48000.0, 2, length);
                filter->processAutomated (samples + 1000, channel, 500, lowEdge, highEdge);
            }

            // Then blocks of both channels: three with their edges taken sample by sample, as a new filter and each
            // new smoother ask, and the last the steady way.
            for (const auto& [start, end] :
                 { std::pair (1500, 1550), std::pair (1550, 1600), std::pair (1600, 1650), std::pair (1650, length) })
            {
                for (auto* const edge : { &lowEdge, &highEdge })
                {
                    edge->setTarget (edge->getTarget(), end - start);
                    edge->rewind();
                }

                float* rows[] { audio.getWritePointer (0, start), audio.getWritePointer (1, start) };
                filter->processBlock (rows, end - start, lowEdge, highEdge);
            }

            EXPECT_LT (differenceDb (audio, filterNoise (*makeFilter (kind, 48000.0, 3000.0f, highHz))), -110.0)
                << kind << ", " << nameOf (form);
        }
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
    constexpr auto alwaysMoving = std::numeric_limits<int>::max();

    const struct
    {
        double rate;
        float lowHz, highHz;
        bool isMoving;
        int numChannels = 2, blockSize = 512;
        float laterHighHz = 0;
        int numMovingBlocks = alwaysMoving;
    } cases[] { { 8000, 1000, 2000, false },
                { 8000, 1000, 2000, true },
                { 22050, 5000, 6000, false },
                { 44100, 5000, 10000, false },
                { 44100, 2000, 17000, true },
                { 48000, 12000, 20000, false },
                { 96000, 5000, 10000, true },
                { 96000, 1000, 1000, false },
                { 48000, 5000, 10000, false, 1 },
                { 48000, 12000, 20000, false, 1 },
                { 48000, 5000, 10000, false, 2, 5 },
                { 48000, 12000, 20000, false, 2, 13 },
                { 48000, 3000, 8000, true, 1, 32 },
                { 48000, 5000, 20000, false, 2, 512, 15000 },
                { 22050, 1000, 20000, false, 1, 32, 5000 },
                { 48000, 3000, 8000, true, 3, 1, 0, 40 },
                { 44100, 2000, 20000, true, 3, 37, 0, 3 },
                { 48000, 5000, 20000, false, 3, 512, 15000 },
                { 22050, 1000, 20000, false, 1, 1, 5000 },
                { 96000, 4000, 9000, true, 3, 23, 0, 2 } };

    for (const auto& c : cases)
    {
        // Moving, both edges ramp to a new place in every block, or only in the first few. Some upper edges move on
        // after a while.
        const auto edgesForBlock = [&] (int block)
        {
            const auto shift = c.isMoving && block < c.numMovingBlocks ? 1.0f + 0.05f * (float) (block % 3) : 1.0f;
            const auto highHz = block >= 4 && c.laterHighHz > 0.0f ? c.laterHighHz : c.highHz;
            return std::pair (c.lowHz * shift, highHz * shift);
        };

        // Noise, with a run of silence that alternates +0 and -0 and into which the band decays.
        const auto numSamples = 8 * c.blockSize + 100;
        auto input = noise (c.numChannels, numSamples);

        for (int channel = 0; channel < c.numChannels; ++channel)
            for (int i = numSamples / 2; i < numSamples / 2 + numSamples / 8; ++i)
                input.setSample (channel, i, i % 2 == 0 ? 0.0f : -0.0f);

        // One sample at a time: every edge's value on the way, three high-pass stages and then three low-pass ones.
        auto expected = input;

        for (int channel = 0; channel < c.numChannels; ++channel)
        {
            std::array<std::array<float, 2>, 12> states {};
            ParamSmooth lowEdge, highEdge;
            auto isLowPassOut = false;

            for (int i = 0; i < numSamples; ++i)
            {
                if (i % c.blockSize == 0)
                {
                    // An upper edge at the top of its range leaves the low-pass out, from the block after it gets
                    // there; channel 0 moves the edges for the others, which follow within the block.
                    const auto block = i / c.blockSize;
                    const auto previousHighHz = block == 0 ? c.highHz : edgesForBlock (block - 1).second;
                    const auto [lowHz, highHz] = edgesForBlock (block);
                    isLowPassOut = (channel == 0 ? previousHighHz : highHz) >= 20000.0f;

                    const auto blockLength = std::min (c.blockSize, numSamples - i);
                    lowEdge.setTarget (bandEdgeLaw.toNormalised (lowHz), blockLength);
                    highEdge.setTarget (bandEdgeLaw.toNormalised (highHz), blockLength);
                    lowEdge.rewind();
                    highEdge.rewind();
                }

                const float g[] { ReferenceBand::warpedCutoff (lowEdge.next(), true, c.rate),
                                  ReferenceBand::warpedCutoff (highEdge.next(), false, c.rate) };
                auto x = expected.getSample (channel, i);

                // A low-pass that is out still runs, every stage on the high-passed band.
                for (std::size_t stage = 0; stage < states.size() / 2; ++stage)
                {
                    const auto isHighPass = stage < 3;
                    const auto y = ReferenceBand::section (
                        states[2 * stage + 1], ReferenceBand::section (states[2 * stage], x, g[stage / 3], isHighPass),
                        g[stage / 3], isHighPass);
                    x = isHighPass || ! isLowPassOut ? y : x;
                }

                expected.setSample (channel, i, x);
            }
        }

        for (const auto form : steadyForms())
        {
            auto audio = input;
            Band (c.rate, c.lowHz, c.highHz, c.numChannels, c.blockSize, form).process (audio, edgesForBlock);

            auto numDifferent = 0;

            for (int channel = 0; channel < c.numChannels; ++channel)
                for (int i = 0; i < numSamples; ++i)
                    numDifferent += std::bit_cast<std::uint32_t> (audio.getSample (channel, i))
                                    != std::bit_cast<std::uint32_t> (expected.getSample (channel, i));

            EXPECT_EQ (numDifferent, 0) << c.lowHz << " to " << c.highHz << " Hz at " << c.rate
                                        << (c.isMoving ? ", moving, " : ", ") << c.numChannels
                                        << " channels in blocks of " << c.blockSize << ", " << nameOf (form);
        }
    }
}
