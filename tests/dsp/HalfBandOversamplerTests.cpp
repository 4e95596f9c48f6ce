/*
 * Runs the half-band oversampler beside JUCE's own and requires the same bits from both, upwards
 * and downwards, for each order and for one and two channels. Every block goes up, is changed in
 * place at the higher rate and comes down again, and both sides see the same input and the same
 * changes. Filter state runs on through blocks of varying length and through one reset. Memory
 * allocations are counted only around the calls of the oversampler under test.
 */
#include "dsp/HalfBandOversampler.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <bit>

namespace
{
using JuceOversampler = juce::dsp::Oversampling<float>;

/** The first sample of a channel in which two blocks differ in any bit, so that -0 differs from 0, or -1. */
int firstDifference (const juce::dsp::AudioBlock<float>& a, const juce::dsp::AudioBlock<float>& b, std::size_t channel)
{
    // Only the length of the first block is looked at, so the second has to be at least as long.
    // Comparing bits also lets equal NaNs count as equal, which a comparison by value would not.
    for (std::size_t i = 0; i < a.getNumSamples(); ++i)
        if (std::bit_cast<juce::uint32> (a.getSample ((int) channel, (int) i))
            != std::bit_cast<juce::uint32> (b.getSample ((int) channel, (int) i)))
            return (int) i;

    return -1;
}

/** Each block one of: noise at levels over 120 dB, silence, negative zeros, or sparse clicks, which reach each
    tap on its own.
*/
void fill (juce::AudioBuffer<float>& block, juce::Random& random)
{
    // Kinds 0 to 2 are silence, negative zeros and clicks, with about one sample in 50 at 1; the
    // other three are all noise, so about half of the blocks are noise.
    const auto kind = random.nextInt (6);

    for (int channel = 0; channel < block.getNumChannels(); ++channel)
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            // The exponent is drawn anew for each sample: a draw of 0.5 gives a level of 0.001, or
            // -60 dB.
            const auto level = std::pow (10.0f, -6.0f * random.nextFloat());
            const auto value = kind == 0   ? 0.0f
                               : kind == 1 ? -0.0f
                               : kind == 2 ? (random.nextInt (50) == 0 ? 1.0f : 0.0f)
                                           : level * (2.0f * random.nextFloat() - 1.0f);
            block.setSample (channel, i, value);
        }
}
} // namespace

// The oversampler copies JUCE 7.0.5's design constants. Built against another JUCE, this is the test that shows
// whether that JUCE designs its stages the same way: nothing in the build checks the version.
TEST (HalfBandOversampler, GivesJucesSamplesUpAndDownBitForBitWithoutAllocating)
{
    constexpr auto maxBlockSize = 300;

    for (int order = 0; order <= HalfBandOversampler::maxOrder; ++order)
        for (const auto numChannels : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << "order " << order << ", " << numChannels << " channels");

            // The two flags ask JUCE for its highest filter quality and for a latency in whole
            // samples. The latency compared below and every sample depend on them.
            JuceOversampler reference ((std::size_t) numChannels, (std::size_t) order,
                                       JuceOversampler::filterHalfBandFIREquiripple, true, true);
            reference.initProcessing (maxBlockSize);
            HalfBandOversampler oversampler (numChannels, order, maxBlockSize);
            ASSERT_EQ (oversampler.getLatencyInSamples(), reference.getLatencyInSamples());

            // The seed differs for each combination, 22 for order 2 with two channels, so a
            // failure can be repeated.
            juce::Random random (order * 10 + numChannels);
            juce::AudioBuffer<float> input (numChannels, maxBlockSize);
            juce::AudioBuffer<float> referenceOutput (numChannels, maxBlockSize), output (numChannels, maxBlockSize);

            long allocations = 0;
            // Adds up only what the work passed in allocates on this thread. JUCE's oversampler,
            // the random input and the assertions stay outside it, since they may allocate freely.
            const auto counted = [&] (auto work)
            {
                const auto before = allocationsOnThisThread();
                work();
                allocations += allocationsOnThisThread() - before;
            };

            for (int block = 0; block < 60; ++block)
            {
                // By now the filters hold 40 blocks of history. Both sides are reset at the same
                // point, so any state that one of them kept would show in the remaining 20 blocks.
                if (block == 40)
                {
                    reference.reset();
                    oversampler.reset();
                }

                // In every seven blocks one has a single sample and one has the full 300; the rest
                // lie anywhere from 1 to 300. No block may be longer than the size given at
                // preparation.
                const auto length = block % 7 == 0   ? 1
                                    : block % 7 == 1 ? maxBlockSize
                                                     : 1 + random.nextInt (maxBlockSize);
                // The last argument lets the buffer shrink and grow within the memory it already
                // has.
                input.setSize (numChannels, length, false, false, true);
                fill (input, random);

                const juce::dsp::AudioBlock<const float> hostBlock (input);
                auto referenceUp = reference.processSamplesUp (hostBlock);
                // Declared outside the lambda because the block is needed after the counted call.
                // It is a view, and what is written through it is what later comes down.
                juce::dsp::AudioBlock<float> up;
                counted ([&] { up = oversampler.processSamplesUp (hostBlock); });
                ASSERT_EQ (up.getNumSamples(), referenceUp.getNumSamples());

                // The chain changes the oversampled signal in place before it comes down.
                for (std::size_t channel = 0; channel < (std::size_t) numChannels; ++channel)
                {
                    ASSERT_EQ (firstDifference (up, referenceUp, channel), -1) << "up, in block " << block;

                    for (std::size_t i = 0; i < up.getNumSamples(); ++i)
                    {
                        // One draw serves both signals. Separate draws would make the inputs of
                        // the way down differ, and the comparison after it would mean nothing.
                        const auto gain = random.nextFloat();
                        referenceUp.getChannelPointer (channel)[i] *= gain;
                        up.getChannelPointer (channel)[i] *= gain;
                    }
                }

                juce::dsp::AudioBlock<float> referenceDown (referenceOutput), down (output);
                // The output buffers keep their full 300 samples, so both views are cut to this
                // block's length before the signal comes down.
                referenceDown = referenceDown.getSubBlock (0, (std::size_t) length);
                down = down.getSubBlock (0, (std::size_t) length);
                reference.processSamplesDown (referenceDown);
                counted ([&] { oversampler.processSamplesDown (down); });

                for (std::size_t channel = 0; channel < (std::size_t) numChannels; ++channel)
                    ASSERT_EQ (firstDifference (down, referenceDown, channel), -1) << "down, in block " << block;
            }

            EXPECT_EQ (allocations, 0);
        }
}
