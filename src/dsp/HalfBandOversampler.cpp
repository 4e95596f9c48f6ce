#include "dsp/HalfBandOversampler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace
{
using Lanes = juce::dsp::SIMDRegister<float>;

/** Outputs worked out side by side, in registers, a few vectors of them at a time. */
constexpr int vectorsPerTile = 4;
constexpr int tile = vectorsPerTile * (int) Lanes::size();

/** Inputs taken at a time: enough to make the cost of keeping the history small, few enough to stay in the cache. */
constexpr int chunk = 8 * tile;

Lanes loadLanes (const float* samples)
{
    Lanes lanes;
    std::memcpy (&lanes.value, samples, sizeof (lanes.value));
    return lanes;
}

void storeLanes (float* samples, Lanes lanes)
{
    std::memcpy (samples, &lanes.value, sizeof (lanes.value));
}

/** The half of a half-band filter that is not zero, read the way JUCE's stage reads it. Of the 4n + 3 taps only the
    centre and every second tap from either end are non-zero, and the filter is symmetric; a 2x stage feeds the taps
    around the centre with the samples of one phase, and the centre alone with those of the other.
*/
struct HalfBandTaps
{
    explicit HalfBandTaps (const juce::dsp::FIR::Coefficients<float>& design)
    {
        const auto numTaps = (int) design.getFilterOrder() + 1;
        const auto* taps = design.getRawCoefficients();
        jassert (numTaps % 4 == 3);

        centreTap = taps[numTaps / 2];

        for (int tap = 0; tap < numTaps / 2; tap += 2)
            pairTaps.push_back (taps[tap]);

        span = 2 * numPairs();
    }

    int numPairs() const { return (int) pairTaps.size(); }

    /** The samples of one phase before the newest that one output reads. */
    int historyLength() const { return span - 1; }

    /** sums[i] = 0 + (row[i] + row[i + span - 1]) * tap 0 + (row[i + 1] + row[i + span - 2]) * tap 2 + ..., added in
        this order, as JUCE adds them for one output: the oldest sample of a pair first, the outermost pair first. The
        sums run on to a whole tile, from samples that the row holds but that are not yet or no longer in use.
    */
    void sumPairs (const float* row, float* sums, int numSamples) const
    {
        for (int start = 0; start < numSamples; start += tile)
        {
            std::array<Lanes, vectorsPerTile> tileSums;
            tileSums.fill (Lanes::expand (0.0f));

            for (int pair = 0; pair < numPairs(); ++pair)
            {
                const auto tap = Lanes::expand (pairTaps[(std::size_t) pair]);
                const auto* older = row + start + pair;
                const auto* newer = row + start + span - 1 - pair;

                for (std::size_t v = 0; v < vectorsPerTile; ++v)
                {
                    const auto offset = v * Lanes::size();
                    tileSums[v] = tileSums[v] + (loadLanes (older + offset) + loadLanes (newer + offset)) * tap;
                }
            }

            for (std::size_t v = 0; v < vectorsPerTile; ++v)
                storeLanes (sums + start + v * Lanes::size(), tileSums[v]);
        }
    }

    std::vector<float> pairTaps; ///< Taps 0, 2, 4, ... up to the one before the centre.
    float centreTap = 0.0f;
    int span = 0; ///< Samples of one phase from the oldest to the newest that one output reads.
};

/** Moves the last samples of a row, which the next block reads as its past, to the row's start. */
void keepHistory (std::vector<float>& row, int historyLength, int numSamplesTaken)
{
    std::copy_n (row.begin() + numSamplesTaken, historyLength, row.begin());
}

/** JUCE's designs for each 2x stage at its best quality, in the order JUCE builds them. The transition widths and
    stopband levels are copied from JUCE 7.0.5's Oversampling constructor; another JUCE may design its stages
    otherwise, which the bit-for-bit test against juce::dsp::Oversampling shows rather than the build.
*/
juce::dsp::FIR::Coefficients<float> designTaps (int stageIndex, bool isUp)
{
    const auto firstStageNarrowing = stageIndex == 0 ? 0.5f : 1.0f;
    const auto transitionWidth = (isUp ? 0.10f : 0.12f) * firstStageNarrowing;
    const auto stopbandDb = (isUp ? -90.0f : -75.0f) + 10.0f * (float) stageIndex;

    return *juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transitionWidth, stopbandDb);
}
} // namespace

/** One 2x stage with its own row of output samples, which the stage above reads or the caller works on. */
class HalfBandOversampler::Stage
{
public:
    Stage (int numChannels, int stageIndex, int maxInputSamples)
        : upDesign (designTaps (stageIndex, true)),
          downDesign (designTaps (stageIndex, false)),
          up (upDesign),
          down (downDesign),
          output (numChannels, 2 * maxInputSamples)
    {
        const auto channels = (std::size_t) numChannels;
        const auto rowLength = [] (int history) { return std::vector<float> ((std::size_t) (history + chunk)); };

        upRows.assign (channels, rowLength (up.historyLength()));
        downEvenRows.assign (channels, rowLength (down.historyLength()));
        downOddRows.assign (channels, rowLength (down.numPairs()));
        sums.resize ((std::size_t) chunk);
        output.clear();
    }

    /** In samples at this stage's input rate, as JUCE counts it. */
    float getLatencyInSamples() const
    {
        return (float) (upDesign.getFilterOrder() + downDesign.getFilterOrder()) * 0.5f;
    }

    void reset()
    {
        output.clear();

        for (auto* rows : { &upRows, &downEvenRows, &downOddRows })
            for (auto& row : *rows)
                std::ranges::fill (row, 0.0f);
    }

    juce::dsp::AudioBlock<float> getOutput (std::size_t numSamples)
    {
        return juce::dsp::AudioBlock<float> (output).getSubBlock (0, numSamples);
    }

    void processSamplesUp (const juce::dsp::AudioBlock<const float>& input)
    {
        const auto numSamples = (int) input.getNumSamples();
        jassert (input.getNumChannels() <= upRows.size() && 2 * numSamples <= output.getNumSamples());

        for (std::size_t channel = 0; channel < input.getNumChannels(); ++channel)
            for (int done = 0; done < numSamples; done += chunk)
                upsampleChunk (upRows[channel], input.getChannelPointer (channel) + done,
                               output.getWritePointer ((int) channel, 2 * done), std::min (chunk, numSamples - done));
    }

    void processSamplesDown (const juce::dsp::AudioBlock<float>& destination)
    {
        const auto numSamples = (int) destination.getNumSamples();
        jassert (destination.getNumChannels() <= downEvenRows.size() && 2 * numSamples <= output.getNumSamples());

        for (std::size_t channel = 0; channel < destination.getNumChannels(); ++channel)
            for (int done = 0; done < numSamples; done += chunk)
                downsampleChunk (downEvenRows[channel], downOddRows[channel],
                                 output.getReadPointer ((int) channel, 2 * done),
                                 destination.getChannelPointer (channel) + done, std::min (chunk, numSamples - done));
    }

private:
    void upsampleChunk (std::vector<float>& row, const float* samples, float* result, int numSamples)
    {
        const auto history = up.historyLength();
        auto* doubled = row.data() + history;

        // The zeros that the higher rate puts between the samples halve the level; the doubling makes it good.
        for (int i = 0; i < numSamples; ++i)
            doubled[i] = 2.0f * samples[i];

        up.sumPairs (row.data(), sums.data(), numSamples);

        // The other phase meets only the centre tap.
        const auto* centre = row.data() + up.numPairs();

        for (int i = 0; i < numSamples; ++i)
        {
            result[2 * i] = sums[(std::size_t) i];
            result[2 * i + 1] = centre[i] * up.centreTap;
        }

        keepHistory (row, history, numSamples);
    }

    void downsampleChunk (std::vector<float>& evenRow, std::vector<float>& oddRow, const float* samples, float* result,
                          int numSamples)
    {
        const auto evenHistory = down.historyLength();
        const auto oddHistory = down.numPairs();
        auto* evens = evenRow.data() + evenHistory;
        auto* odds = oddRow.data() + oddHistory;

        for (int i = 0; i < numSamples; ++i)
        {
            evens[i] = samples[2 * i];
            odds[i] = samples[2 * i + 1];
        }

        down.sumPairs (evenRow.data(), sums.data(), numSamples);

        // The odd phase meets only the centre tap, as many samples late as there are pairs.
        for (int i = 0; i < numSamples; ++i)
            result[i] = sums[(std::size_t) i] + oddRow[(std::size_t) i] * down.centreTap;

        keepHistory (evenRow, evenHistory, numSamples);
        keepHistory (oddRow, oddHistory, numSamples);
    }

    juce::dsp::FIR::Coefficients<float> upDesign, downDesign;
    HalfBandTaps up, down;
    juce::AudioBuffer<float> output;

    // Per channel, the samples of the last chunk that the next one reads, followed by the samples of this chunk.
    std::vector<std::vector<float>> upRows;       ///< The input, doubled.
    std::vector<std::vector<float>> downEvenRows; ///< The even samples of the higher rate.
    std::vector<std::vector<float>> downOddRows;  ///< The odd samples of the higher rate.
    std::vector<float> sums;
};

HalfBandOversampler::HalfBandOversampler (int numChannels, int order, int maxBlockSize)
{
    jassert (numChannels > 0 && order >= 0 && order <= maxOrder && maxBlockSize > 0);

    auto uncompensatedLatency = 0.0f;

    for (int stage = 0; stage < order; ++stage)
    {
        stages.push_back (std::make_unique<Stage> (numChannels, stage, maxBlockSize << stage));
        uncompensatedLatency += stages.back()->getLatencyInSamples() / (float) (2 << stage);
    }

    // JUCE's rule: delay by the part of a sample that makes the latency whole, and never by less than 0.618 of one.
    fractionalDelay = 1.0f - (uncompensatedLatency - std::floor (uncompensatedLatency));

    if (fractionalDelay == 1.0f)
        fractionalDelay = 0.0f;
    else if (fractionalDelay < 0.618f)
        fractionalDelay += 1.0f;

    jassert (uncompensatedLatency + fractionalDelay == latencyInSamples (order));

    fractionalDelayLine.prepare ({ 0.0, (juce::uint32) maxBlockSize, (juce::uint32) numChannels });
    fractionalDelayLine.setDelay (fractionalDelay);

    if (stages.empty())
        unchanged.setSize (numChannels, maxBlockSize);
}

HalfBandOversampler::~HalfBandOversampler() = default;

float HalfBandOversampler::getLatencyInSamples() const noexcept
{
    return latencyInSamples ((int) stages.size());
}

float HalfBandOversampler::latencyInSamples (int order)
{
    jassert (order >= 0 && order <= maxOrder);

    static const auto latencies = []
    {
        std::array<float, maxOrder + 1> result {};

        for (std::size_t each = 0; each < result.size(); ++each)
        {
            // Only the latency is asked of JUCE's object, and it is fixed here whatever the block size.
            juce::dsp::Oversampling<float> design (1, each, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple,
                                                   true, true);
            design.initProcessing (1);
            result[each] = design.getLatencyInSamples();
        }

        return result;
    }();

    return latencies[(std::size_t) order];
}

void HalfBandOversampler::reset() noexcept
{
    for (auto& stage : stages)
        stage->reset();

    fractionalDelayLine.reset();
}

juce::dsp::AudioBlock<float>
HalfBandOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    if (stages.empty())
    {
        auto copy = juce::dsp::AudioBlock<float> (unchanged).getSubBlock (0, input.getNumSamples());
        copy.copyFrom (input);
        return copy;
    }

    stages.front()->processSamplesUp (input);
    auto block = stages.front()->getOutput (2 * input.getNumSamples());

    for (std::size_t stage = 1; stage < stages.size(); ++stage)
    {
        stages[stage]->processSamplesUp (block);
        block = stages[stage]->getOutput (2 * block.getNumSamples());
    }

    return block;
}

void HalfBandOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    if (stages.empty())
    {
        output.copyFrom (juce::dsp::AudioBlock<float> (unchanged).getSubBlock (0, output.getNumSamples()));
        return;
    }

    for (auto stage = stages.size() - 1; stage > 0; --stage)
        stages[stage]->processSamplesDown (stages[stage - 1]->getOutput (output.getNumSamples() << stage));

    stages.front()->processSamplesDown (output);

    if (fractionalDelay > 0.0f)
        fractionalDelayLine.process (juce::dsp::ProcessContextReplacing<float> (output));
}
