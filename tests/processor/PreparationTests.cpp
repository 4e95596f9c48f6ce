#include "support/AllocationCounter.h"
#include "support/Processing.h"
#include "support/WithJuce.h"

#include <limits>

namespace
{
struct Preparation : WithJuce
{
    const Settings settings = allOn + Settings { { Slot::oversample, "16x" } };
    const Audio voice = speech (2, 24000);

    Audio render (const Audio& input, double sampleRate = 48000.0, int preparedSize = 512)
    {
        ZibiloAudioProcessor fresh;
        configure (fresh, settings);
        prepare (fresh, sampleRate, input.getNumChannels(), preparedSize);
        return process (fresh, input);
    }
};

/** The voice with a sample that is not a number, two infinities and one too loud to be audio, and what the processor
    lets through of it.
*/
struct Damaged
{
    Audio input, letThrough;

    explicit Damaged (const Audio& audio)
    {
        input.makeCopyOf (audio);
        letThrough.makeCopyOf (audio);

        const struct
        {
            int channel, index;
            float sample;
        } damage[] { { 0, 100, NAN }, { 1, 200, INFINITY }, { 0, 5000, -INFINITY }, { 1, 9000, 1.0e30f } };

        for (const auto [channel, index, sample] : damage)
        {
            input.setSample (channel, index, sample);
            letThrough.setSample (channel, index, 0.0f);
        }
    }
};
} // namespace

TEST_F (Preparation, LetsTheAudioThroughUnprocessedAtARateNoAudioRunsAtUntilItIsPreparedForOne)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    const Damaged damaged (voice);
    const auto expected = render (voice);

    for (const auto rate : { 0.0, -48000.0, std::nan (""), inf, -inf, 1.0e-9, 0.5, 1.5e6, 1.0e12 })
    {
        ZibiloAudioProcessor processor;
        configure (processor, settings);
        prepare (processor);
        ASSERT_GT (processor.getLatencySamples(), 0);

        // Unprocessed audio has no latency.
        ASSERT_NO_THROW (prepare (processor, rate)) << rate << " Hz";
        EXPECT_EQ (processor.getLatencySamples(), 0) << rate << " Hz";
        EXPECT_EQ (differenceDb (process (processor, damaged.input), damaged.letThrough), identicalDb) << rate << " Hz";

        prepare (processor);
        EXPECT_EQ (differenceDb (process (processor, voice), expected), identicalDb) << "after " << rate << " Hz";
    }
}

TEST_F (Preparation, ProcessesFromOneHertzToOneMegahertzWithTheLatencyOfTheLookaheadAndTheOversampler)
{
    constexpr auto oversamplerLatency = 67; // at 16x, in samples at the host's rate

    for (const auto rate : { 1.0, 1.0e6 })
    {
        const auto output = render (voice, rate);
        EXPECT_TRUE (std::isfinite (levelDb (output))) << rate << " Hz";

        ZibiloAudioProcessor processor;
        configure (processor, settings);
        prepare (processor, rate);
        EXPECT_EQ (processor.getLatencySamples(), (int) std::floor (0.002 * rate) + oversamplerLatency)
            << rate << " Hz";
    }
}

TEST_F (Preparation, TakesAnyLargestBlockSizeInBoundedMemoryAndProcessesLongerBlocksInPieces)
{
    // At the highest rate and at 16x, the rows for a block of 8192 take 6 x 8192 x 16 floats, 3.1 MB. With the
    // oversampler, the band filter and the lookahead, a preparation asks for 12 MB in all.
    constexpr auto mostBytes = 20.0e6;
    const auto expected = render (voice);

    for (const auto size :
         { std::numeric_limits<int>::min(), -1, 0, 1, 8192, 8193, 1 << 20, std::numeric_limits<int>::max() })
    {
        for (const auto blockSize : { 1000, 20000 })
        {
            ZibiloAudioProcessor processor;
            configure (processor, settings);

            const auto before = bytesAskedForOnThisThread();
            ASSERT_NO_THROW (prepare (processor, 1.0e6, 2, size)) << "prepared for " << size;
            EXPECT_LT (bytesAskedForOnThisThread() - before, mostBytes) << "prepared for " << size;

            prepare (processor, 48000.0, 2, size);
            EXPECT_LT (differenceDb (process (processor, voice, blockSize), expected), -130.0)
                << "blocks of " << blockSize << ", prepared for " << size;
        }
    }
}
