// The plug-in as a host meets it: through the VST3 entry points alone, with the values that the interfaces let a host
// send, in the order in which a host sends them.

#include "plugin/BareHost.h"
#include "support/StateBytes.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
using Channels = std::vector<std::vector<float>>;
using bare::Changes;
using bare::Host;
using bare::Stream;
using Steinberg::kInvalidArgument;
using Steinberg::kResultOk;
using Steinberg::kResultTrue;

const juce::File bundle (ZIBILO_VST3_BUNDLE);

const std::string magic = "JUCEPrivateData";

/** What the VST3 build appends to the plug-in's state, written out by hand: eight zero bytes, the host's bypass as a
    tree of one property, the tree's size in 64 bits and the magic text.
*/
std::string trailer (bool bypassed)
{
    using namespace std::string_literals;
    const auto tree = "JUCEPrivateData\0\x01\x01"s + "Bypass\0\x01\x01"s + (bypassed ? '\x02' : '\x03') + '\0';
    return std::string (8, '\0') + tree + std::string ("\x1d\0\0\0\0\0\0\0", 8) + magic;
}

std::string asString (const juce::MemoryBlock& block)
{
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

/** A state of this release, as it writes it, and of the previous one, which wrote its own version in the same format.
 */
std::string stateText (const char* version)
{
    return std::string (
               R"(<?xml version="1.0" encoding="UTF-8"?> <Zibilo Processing="0.25" Knee="0.75" Intensity="0.5" )")
           + R"(Bypass="0.0" FrequencyLo="0.125" FrequencyHi="0.875" Output="0.5" StereoLink="0.25" StereoMode="1.0" )"
           + R"(Quality="0.0" Audition="0.0" Hicut="0.375" Saturation="0.625" Mix="0.5" Attack="0.0625" )"
           + R"(Release="0.9375" Lookahead="1.0" Meter="1.0" FilterSaturatio="0.0" PresetPath="" VersionNum=")"
           + version + R"("/>)";
}

std::string stateOf (const char* version, bool bypassed)
{
    return asString (stateBytes (stateText (version))) + trailer (bypassed);
}

void putSize (std::string& state, std::uint64_t size)
{
    for (std::size_t i = 0; i < 8; ++i)
        state[state.size() - magic.size() - 8 + i] = (char) (size >> (8 * i));
}

/** Puts another tree where the bypass was, with a size that is true. */
std::string withTree (const std::string& state, const std::string& tree)
{
    const auto pluginPart = state.substr (0, state.size() - trailer (false).size());
    auto result = pluginPart + std::string (8, '\0') + tree + std::string (8, '\0') + magic;
    putSize (result, tree.size());
    return result;
}

Channels noise (int numSamples, int seed)
{
    juce::Random random (seed);
    Channels channels (2, std::vector<float> ((std::size_t) numSamples));

    for (auto& channel : channels)
        for (auto& sample : channel)
            sample = random.nextFloat() - 0.5f;

    return channels;
}

bool allFinite (const Channels& channels)
{
    return std::ranges::all_of (channels, [] (const auto& channel)
                                { return std::ranges::all_of (channel, [] (float x) { return std::isfinite (x); }); });
}

struct Vst3Entry : testing::Test
{
    double valueOf (const juce::String& title) { return host.controller->getParamNormalized (host.idOf (title)); }
    double bypass() { return host.controller->getParamNormalized (host.bypassId()); }

    /** Reads the processor's values back into the controller, as a host does after a restore of its own. */
    void syncController()
    {
        Stream stream (host.state());
        host.controller->setComponentState (&stream);
    }

    Host host { bundle };
};
} // namespace

TEST_F (Vst3Entry, ReadsAStateWhoseTrailerLiesForTheSettingsAndLeavesTheHostsBypass)
{
    const auto own = stateOf ("1.1.6", false);
    const auto total = own.size();

    const auto deep = [] (int depth)
    {
        std::string tree = std::string ("JUCEPrivateData\0", 16) + '\0' + "\x01\x01";

        for (int i = 0; i < depth; ++i)
            tree += std::string ("c\0\0\x01\x01", 5);

        return tree;
    };

    const struct
    {
        const char* row;
        std::function<std::string()> make;
    } hostile[] {
        { "a size of 100,000,000",
          [&]
          {
              auto s = own;
              putSize (s, 100'000'000);
              return s;
          } },
        { "a size that wraps what is left to 1,000,000",
          [&]
          {
              auto s = own;
              putSize (s, (std::uint64_t) total - 23 - 1'000'000);
              return s;
          } },
        { "100,000 nested children", [&] { return withTree (own, deep (100'000)); } },
        { "a property count of 2^31 - 1",
          [&] { return withTree (own, std::string ("JUCEPrivateData\0\x04\xff\xff\xff\x7f", 21)); } },
        { "0xF4 before the magic",
          [&]
          {
              auto s = own;
              s[total - magic.size() - 1] = '\xf4';
              return s;
          } },
        { "a size of 1,000",
          [&]
          {
              auto s = own;
              putSize (s, 1000);
              return s;
          } },
        { "a bypass written as a number",
          [&]
          {
              return withTree (own, std::string ("JUCEPrivateData\0\x01\x01"
                                                 "Bypass\0\x01\x05\x01\x01\0\0\0\0",
                                                 33));
          } },
    };

    for (const auto& [row, make] : hostile)
    {
        host.controller->setParamNormalized (host.idOf ("Processing"), 0.75);
        host.controller->setParamNormalized (host.bypassId(), 1.0);

        Stream stream (make());
        EXPECT_EQ (host.restore (stream), kResultTrue) << row;
        EXPECT_EQ (valueOf ("Processing"), 0.25) << row;
        EXPECT_EQ (valueOf ("Mix"), 0.5) << row;
        EXPECT_EQ (bypass(), 1.0) << row << ": the host's bypass stays as it was";
    }

    Stream good (stateOf ("1.1.6", false));
    host.controller->setParamNormalized (host.idOf ("Processing"), 0.75);
    host.restore (good);
    EXPECT_EQ (valueOf ("Processing"), 0.25);
    EXPECT_EQ (bypass(), 0.0);
}

TEST_F (Vst3Entry, ReadsTheStatesOfThisReleaseAndThePreviousOneExactlyAsBefore)
{
    for (const auto* version : { "1.1.6", "1.1.5" })
    {
        for (const auto bypassed : { true, false })
        {
            host.controller->setParamNormalized (host.idOf ("Processing"), 0.75);
            host.controller->setParamNormalized (host.bypassId(), bypassed ? 0.0 : 1.0);

            Stream stream (stateOf (version, bypassed));
            ASSERT_EQ (host.restore (stream), kResultTrue);

            EXPECT_EQ (valueOf ("Processing"), 0.25) << version;
            EXPECT_EQ (valueOf ("Hicut"), 0.375) << version;
            EXPECT_EQ (bypass(), bypassed ? 1.0 : 0.0) << version;
            EXPECT_EQ (host.state(), stateOf ("1.1.6", bypassed))
                << version << ": written again as this release writes it";
        }
    }
}

TEST_F (Vst3Entry, ReadsAStateWholeFromAStreamThatGivesLittleAtATime)
{
    for (const auto knowsItsSize : { true, false })
    {
        host.controller->setParamNormalized (host.idOf ("Processing"), 0.75);

        Stream stream (stateOf ("1.1.6", true), 64, knowsItsSize);
        EXPECT_EQ (host.restore (stream), kResultTrue);
        EXPECT_EQ (valueOf ("Processing"), 0.25) << "a stream that knows its size: " << knowsItsSize;
        EXPECT_EQ (bypass(), 1.0);
    }

    Stream slowWriter ({}, 64);
    EXPECT_EQ (host.component->getState (&slowWriter), kResultOk);
    EXPECT_EQ (slowWriter.bytes, stateOf ("1.1.6", true));
}

TEST_F (Vst3Entry, ProcessesABlockLongerThanTheSetUpsMaximumAsOneCallWould)
{
    Host preparedForAll { bundle };
    host.start (512);
    preparedForAll.start (65536);

    Channels output, expected;

    for (const auto length : { 512, 1024, 65536, 700 })
    {
        const auto input = noise (length, length);
        EXPECT_EQ (host.process (output, input, length), kResultTrue) << length;
        preparedForAll.process (expected, input, length);

        EXPECT_TRUE (allFinite (output)) << length;
        EXPECT_EQ (output, expected) << "a block of " << length << " after a maximum of 512";
    }
}

TEST_F (Vst3Entry, KeepsToItsBuffersWhateverMaximumTheSetUpNames)
{
    Host untouched { bundle };
    host.start (512);
    untouched.start (512);

    EXPECT_EQ (host.setUp (64), kResultTrue) << "a smaller maximum while active";
    EXPECT_NE (host.setUp (0), kResultTrue);
    EXPECT_NE (host.setUp (-1), kResultTrue);

    Channels output, expected;

    for (int block = 0; block < 4; ++block)
    {
        const auto input = noise (512, block);
        EXPECT_EQ (host.process (output, input, 512), kResultTrue);
        untouched.process (expected, input, 512);
        EXPECT_EQ (output, expected) << "block " << block;
    }
}

TEST_F (Vst3Entry, RefusesABlockOfFewerThanNoSamplesAndPassesAnEmptyOne)
{
    host.start (512);
    Channels output;

    for (const auto length : { -1, -512, std::numeric_limits<Steinberg::int32>::min() })
        EXPECT_EQ (host.process (output, noise (512, 1), length), kInvalidArgument) << length;

    EXPECT_EQ (host.process (output, noise (512, 1), 0), kResultTrue);
    EXPECT_EQ (host.process (output, noise (512, 1), 512), kResultTrue);
    EXPECT_TRUE (allFinite (output));
}

TEST_F (Vst3Entry, LeavesAParameterWhereItWasWhenTheHostSendsNoNumber)
{
    host.start (512);
    Channels output;

    for (const auto* title : { "Processing", "Mix", "Output" })
    {
        const auto id = host.idOf (title);
        host.controller->setParamNormalized (id, 0.25);
        syncController();

        for (const auto value : { std::nan (""), HUGE_VAL, -HUGE_VAL })
        {
            host.controller->setParamNormalized (id, value);
            EXPECT_EQ (host.controller->getParamNormalized (id), 0.25) << title << " by the controller";

            Changes changes;
            Steinberg::int32 index = 0;
            changes.addParameterData (id, index)->addPoint (0, value, index);
            host.process (output, noise (512, 2), 512, &changes);
            syncController();

            EXPECT_EQ (host.controller->getParamNormalized (id), 0.25) << title << " through the queue";
            EXPECT_TRUE (allFinite (output)) << title;
        }
    }

    EXPECT_EQ (host.state().find ("nan"), std::string::npos);
}
