// Pins the sound: every scene is nulled against the reference chain.

#include "support/Processing.h"
#include "support/ReferenceChain.h"
#include "support/WithJuce.h"

namespace
{
// One run of the test below. Members left out keep their defaults, so "Defaults" runs in stereo at
// 48 kHz with nothing automated.
struct Scene
{
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    Settings settings {};

    /** Each of these jumps to a new value every few blocks, often to an end of its range. */
    std::vector<Slot::Index> automated {};

    int numChannels = 2;
    double rate = 48000.0;
};

const Settings deEssing { { Slot::thresh, "-45" } };
const std::vector<Slot::Index> continuous (std::begin (continuousSlots), std::end (continuousSlots));

// Has to stay below continuous and above scenes: variables in one file are initialised in the
// order they are defined, and each of these copies from the one before.
const std::vector<Slot::Index> everything = []
{
    auto slots = continuous;
    slots.insert (slots.end(), { Slot::bypass, Slot::msencode, Slot::audition, Slot::lookahead, Slot::filterSat });
    return slots;
}();

// Some scenes lie outside ordinary use. CrossedEdges puts the lower edge at 6 kHz, above the upper
// one at 4, and EdgesAboveHalfTheRate asks for 19 kHz where half the rate is 11.025 kHz.
const Scene scenes[] {
    { "Defaults" },
    { "AllOn", allOn },
    { "AllOnMono", allOn, {}, 1, 44100.0 },
    { "AllOnAt2x", allOn + Settings { { Slot::oversample, "2X" } }, {}, 2, 44100.0 },
    { "AllOnAt16x", allOn + Settings { { Slot::oversample, "16x" } }, {}, 1, 8000.0 },
    { "HardAndFast", deEssing
                         + Settings { { Slot::knee, "0" },
                                      { Slot::ratio, "10" },
                                      { Slot::atk, "0" },
                                      { Slot::rel, "1" },
                                      { Slot::stereolink, "0" },
                                      { Slot::lookahead, "on" } } },
    { "SoftAndSlow",
      deEssing
          + Settings { { Slot::knee, "20" },
                       { Slot::atk, "30" },
                       { Slot::rel, "120" },
                       { Slot::stereolink, "40" },
                       { Slot::output, "12" } },
      {},
      2,
      192000.0 },
    { "HalfMixed", allOn + Settings { { Slot::mix, "50" }, { Slot::saturation, "100" }, { Slot::freqHi, "20" } } },
    { "BandSaturated",
      allOn + Settings { { Slot::filterSat, "on" }, { Slot::saturation, "100" }, { Slot::freqLo, "1" } } },
    { "CrossedEdges", deEssing + Settings { { Slot::freqLo, "6" }, { Slot::freqHi, "4" }, { Slot::thresh, "-60" } } },
    { "Difference", allOn + Settings { { Slot::audition, "Difference" } }, { Slot::hicut, Slot::saturation } },
    { "BandAlone", allOn + Settings { { Slot::audition, "Filter" }, { Slot::filterSat, "on" } } },
    { "EdgesAboveHalfTheRate", allOn + Settings { { Slot::freqHi, "19" }, { Slot::hicut, "19" } }, {}, 2, 22050.0 },
    { "MovingEdges", { { Slot::audition, "Filter" } }, { Slot::freqLo, Slot::freqHi } },
    { "MovingTimes", deEssing, { Slot::atk, Slot::rel } },
    { "SaturationAndHicutComingAndGoing", {}, { Slot::saturation, Slot::hicut } },
    { "BypassSwitched", allOn + Settings { { Slot::output, "9" }, { Slot::oversample, "2X" } }, { Slot::bypass } },
    { "BypassSwitchedAtALowRate", allOn + Settings { { Slot::output, "9" } }, { Slot::bypass }, 2, 32000.0 },
    { "QualitySwitched", allOn, { Slot::oversample, Slot::thresh }, 1, 11025.0 },
    { "EverythingMoving", allOn, everything },
    { "EverythingMovingMonoAt4x", allOn + Settings { { Slot::oversample, "4x" } }, everything, 1, 16000.0 }
};

struct Sound : WithJuce, testing::WithParamInterface<Scene>
{
};
} // namespace

TEST_P (Sound, MatchesTheReferenceChain)
{
    constexpr auto blockSize = 256, numSamples = 30000;
    const auto& scene = GetParam();

    ZibiloAudioProcessor processor;
    configure (processor, scene.settings);
    prepare (processor, scene.rate, scene.numChannels, blockSize);
    // Built after configure, so that it starts from the scene's values and not from the defaults.
    ReferenceChain reference (scene.rate, scene.numChannels, blockSize, processor.getValues());

    // Loud speech, with a stretch of digital silence in it.
    auto actual = speech (scene.numChannels, numSamples);
    actual.applyGain (2.0f);
    actual.clear (numSamples / 2, 1000);
    // Copied after the gain and the silence, so both sides start from identical audio.
    auto expected = actual;
    // The fixed seed repeats the same block lengths and parameter jumps on every run.
    juce::Random random (7);

    // The block number advances even when the length is 0, so the loop moves on to the next
    // length. A jump has a chance of 1 in 8, and its value is drawn from -0.25 to 1.25 and then
    // limited, so about a third of the jumps land on an end.
    for (int start = 0, block = 0; start < numSamples; ++block)
    {
        // The first block runs at the scene's own settings.
        for (const auto slot : scene.automated)
            if (block > 0 && random.nextInt (8) == 0)
                processor.parameter (slot).setValue (std::clamp (1.5f * random.nextFloat() - 0.25f, 0.0f, 1.0f));

        // Both random lengths are drawn for every block, used or not, and each can be 0 to 255.
        const int lengths[] { blockSize, 0, 1, 2, blockSize, random.nextInt (blockSize), random.nextInt (blockSize) };
        // Cuts the last block short, so that no slice runs past the 30000 samples.
        const auto length = std::min (lengths[block % std::ssize (lengths)], numSamples - start);

        auto expectedBlock = slice (expected, start, length);
        // Both sides work in place on the same stretch, with the values just set for this block.
        reference.process (expectedBlock, processor.getValues());
        processBlock (processor, slice (actual, start, length));
        start += length;
    }

    RecordProperty ("differenceDb", juce::roundToInt (differenceDb (actual, expected)));
    // Two silent outputs would match perfectly, so the reference has to be audible for the
    // comparison to mean anything.
    EXPECT_GT (levelDb (expected), -50.0);
    EXPECT_LT (differenceDb (actual, expected), -110.0);
}

// Names each test after its scene instead of its index, so a failure shows which one it was.
INSTANTIATE_TEST_SUITE_P (, Sound, testing::ValuesIn (scenes), [] (const auto& scene) { return scene.param.name; });
