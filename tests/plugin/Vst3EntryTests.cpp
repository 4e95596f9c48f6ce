// The plug-in as a host meets it: through the VST3 entry points alone, with the values that the interfaces let a host
// send, in the order in which a host sends them.

#include "support/StateBytes.h"
#include "support/Vst3Host.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/vstspeaker.h>

namespace
{
using Bytes = std::vector<std::uint8_t>;
using Channels = std::vector<std::vector<float>>;
using Steinberg::kInvalidArgument;
using Steinberg::kResultOk;

// The last 15 bytes of a state. The size field is found by counting back from them.
const std::string magic = "JUCEPrivateData";

Bytes bytesOf (const std::string& text)
{
    return { text.begin(), text.end() };
}

/** What the VST3 build appends to the plug-in's state, written out by hand: eight zero bytes, the host's bypass as a
    tree of one property, the tree's size in 64 bits and the magic text.
*/
std::string trailer (bool bypassed)
{
    using namespace std::string_literals;
    // The tree takes 18 + 9 + 1 + 1 = 29 bytes, which is the 0x1d of the size below. The s suffix
    // keeps the zero bytes that a plain literal would end at.
    const auto tree = "JUCEPrivateData\0\x01\x01"s + "Bypass\0\x01\x01"s + (bypassed ? '\x02' : '\x03') + '\0';
    return std::string (8, '\0') + tree + std::string ("\x1d\0\0\0\0\0\0\0", 8) + magic;
}

/** A state as this release writes it, and as the previous one wrote it: the same format with its own version. */
std::string stateOf (const char* version, bool bypassed)
{
    // The values are sums of powers of two, so they pass through text and floating point unchanged
    // and the tests can compare them exactly. The Bypass here is the plug-in's own setting; the
    // host's bypass is in the trailer alone.
    const auto text = std::string (R"(<?xml version="1.0" encoding="UTF-8"?> <Zibilo Processing="0.25" Knee="0.75" )")
                      + R"(Intensity="0.5" Bypass="0.0" FrequencyLo="0.125" FrequencyHi="0.875" Output="0.5" )"
                      + R"(StereoLink="0.25" StereoMode="1.0" Quality="0.0" Audition="0.0" Hicut="0.375" )"
                      + R"(Saturation="0.625" Mix="0.5" Attack="0.0625" Release="0.9375" Lookahead="1.0" Meter="1.0" )"
                      + R"(FilterSaturatio="0.0" PresetPath="" VersionNum=")" + version + R"("/>)";

    const auto pluginPart = stateBytes (text);
    return std::string (static_cast<const char*> (pluginPart.getData()), pluginPart.getSize()) + trailer (bypassed);
}

// Overwrites the eight bytes before the magic text, lowest byte first: 1,000 becomes e8 03 and six
// zeros. The state must already end in a size and the magic.
void putTrailerSize (std::string& state, std::uint64_t size)
{
    for (std::size_t i = 0; i < 8; ++i)
        state[state.size() - magic.size() - 8 + i] = (char) (size >> (8 * i));
}

/** Puts another tree where the bypass was, with a size that is true. */
std::string withTree (const std::string& state, const std::string& tree)
{
    // The trailer is 60 bytes long whichever way the bypass stands, so trailer (false) measures
    // what to cut from either state. The second run of eight zeros holds the place of the size,
    // filled in next.
    auto result = state.substr (0, state.size() - trailer (false).size()) + std::string (8, '\0') + tree
                  + std::string (8, '\0') + magic;
    putTrailerSize (result, tree.size());
    return result;
}

// Two channels of samples from -0.5 up to 0.5. The same length and seed give the same samples, so
// two hosts can be fed alike.
Channels noise (int numSamples, int seed)
{
    juce::Random random (seed);
    Channels channels (2, std::vector<float> ((std::size_t) numSamples));

    for (auto& channel : channels)
        for (auto& sample : channel)
            sample = random.nextFloat() - 0.5f;

    return channels;
}

// False for a NaN or an infinity in any channel. It is true of no channels at all, so some tests
// check the number of channels too.
bool allFinite (const Channels& channels)
{
    return std::ranges::all_of (channels, [] (const auto& channel)
                                { return std::ranges::all_of (channel, [] (float x) { return std::isfinite (x); }); });
}

/** A host with the plug-in's stereo buses switched on, as a host leaves them before it activates the component. */
struct Host : Vst3Host
{
    Host() : Vst3Host (ZIBILO_VST3_BUNDLE)
    {
        activateBus (true, 0, true);
        activateBus (false, 0, true);
    }

    /** Sets up, activates and starts processing, as a host does before its first block. */
    void start (std::int32_t maxBlockSize)
    {
        EXPECT_EQ (setupProcessing (48000.0, maxBlockSize), kResultOk);
        setActive (true);
        setProcessing (true);
    }

    /** The component's state, then the controller brought up to date from the processor, as a host restores a project.
     */
    Result restore (const std::string& bytes, Reading reading = {})
    {
        // The reading shapes the component's stream alone, and the result returned is the
        // component's; the controller is handed the same bytes afterwards.
        const auto result = setState (bytesOf (bytes), reading);
        setComponentState (bytesOf (bytes));
        return result;
    }

    // A title that is not found fails the test but does not stop it: the caller goes on with the
    // id 0.
    Steinberg::Vst::ParamID idOf (const std::u16string& title)
    {
        for (const auto& parameter : getParameters())
            if (parameter.title == title)
                return parameter.id;

        ADD_FAILURE() << "no parameter " << toUtf8 (title);
        return 0;
    }

    // Found by its flag and not by its title, because the plug-in's settings hold a Bypass of
    // their own.
    Steinberg::Vst::ParamID bypassId()
    {
        for (const auto& parameter : getParameters())
            if ((parameter.flags & Steinberg::Vst::ParameterInfo::kIsBypass) != 0)
                return parameter.id;

        ADD_FAILURE() << "no host bypass";
        return 0;
    }

    // These ask the controller. After the processor has taken a value from a block,
    // readBackValues() comes first.
    double valueOf (const std::u16string& title) { return getParamNormalized (idOf (title)); }
    double bypass() { return getParamNormalized (bypassId()); }

    /** Reads the processor's values back into the controller, as a host does after a restore of its own. */
    void readBackValues() { setComponentState (getState().value_or (Bytes {})); }

    // Zero bytes are kept, so the result can be compared with stateOf() byte for byte.
    std::string state()
    {
        const auto bytes = getState().value_or (Bytes {});
        return { bytes.begin(), bytes.end() };
    }
};
} // namespace

// Only the trailer of a good state is damaged. The settings before it must still be read, while
// the bypass must stay at the 1.0 set beforehand, although the undamaged trailer says off.
TEST (Vst3Entry, ReadsAStateWhoseTrailerLiesForItsSettingsAndLeavesTheHostsBypassAsItWas)
{
    const auto own = stateOf ("1.1.6", false);
    const auto deeplyNested = [] (int depth)
    {
        // The root has no properties and one child, and so has each child in it, down to an
        // innermost one whose promised child never comes. A reader that calls itself for each
        // level would go 100,000 calls deep. The lengths are given because the literals contain
        // zeros.
        auto tree = std::string ("JUCEPrivateData\0\0\x01\x01", 19);

        for (int i = 0; i < depth; ++i)
            tree += std::string ("c\0\0\x01\x01", 5);

        return tree;
    };

    // In the second row 23 is the size field and the magic, 8 + 15 bytes. The state is far shorter
    // than 1,000,000, so the unsigned subtraction wraps, and taking that size from the bytes
    // before the field wraps back to 1,000,000. The 0xF4 lands in the size's top byte, which makes
    // it negative as a signed number.
    const struct
    {
        const char* row;
        std::function<void (std::string&)> damage;
    } hostile[] {
        { "a size of 100,000,000", [] (auto& s) { putTrailerSize (s, 100'000'000); } },
        { "a size that wraps what is left to 1,000,000",
          [] (auto& s) { putTrailerSize (s, s.size() - 23 - 1'000'000); } },
        { "100,000 nested children", [&] (auto& s) { s = withTree (s, deeplyNested (100'000)); } },
        { "a property count of 2^31 - 1",
          [] (auto& s) { s = withTree (s, std::string ("JUCEPrivateData\0\x04\xff\xff\xff\x7f", 21)); } },
        { "0xF4 before the magic", [] (auto& s) { s[s.size() - magic.size() - 1] = '\xf4'; } },
        { "a size of 1,000", [] (auto& s) { putTrailerSize (s, 1000); } },
        { "a bypass written as a number, which is never written",
          [] (auto& s)
          {
              // The value is five bytes long: a type byte and the number 1 in four bytes. The
              // literal is split before Bypass, since \x01B would be read as a single escape.
              s = withTree (s, std::string ("JUCEPrivateData\0\x01\x01"
                                            "Bypass\0\x01\x05\x01\x01\0\0\0\0",
                                            33));
          } },
    };

    Host host;

    for (const auto& [row, damage] : hostile)
    {
        // Both values differ from those in the state, 0.25 and off, so no row can pass on what the
        // row before it left behind.
        host.setParamNormalized (host.idOf (u"Processing"), 0.75);
        host.setParamNormalized (host.bypassId(), 1.0);

        auto state = own;
        damage (state);

        EXPECT_EQ (host.restore (state), kResultOk) << row;
        EXPECT_EQ (host.valueOf (u"Processing"), 0.25) << row;
        EXPECT_EQ (host.valueOf (u"Mix"), 0.5) << row;
        EXPECT_EQ (host.bypass(), 1.0) << row;
    }

    // With an undamaged trailer the bypass must now follow the state, from 1.0 to 0.0. This shows
    // that the rows above kept it because of their damage, and not because trailers are ignored.
    host.setParamNormalized (host.idOf (u"Processing"), 0.75);
    host.restore (own);
    EXPECT_EQ (host.valueOf (u"Processing"), 0.25);
    EXPECT_EQ (host.bypass(), 0.0) << "a good state after them";
}

TEST (Vst3Entry, ReadsTheStatesOfThisReleaseAndOfThePreviousOneExactlyAsBefore)
{
    Host host;

    for (const auto* version : { "1.1.6", "1.1.5" })
    {
        for (const auto bypassed : { true, false })
        {
            host.setParamNormalized (host.idOf (u"Processing"), 0.75);
            // The opposite of what the state holds, so that the restore has to change it.
            host.setParamNormalized (host.bypassId(), bypassed ? 0.0 : 1.0);

            ASSERT_EQ (host.restore (stateOf (version, bypassed)), kResultOk);
            EXPECT_EQ (host.valueOf (u"Processing"), 0.25) << version;
            EXPECT_EQ (host.valueOf (u"Hicut"), 0.375) << version;
            EXPECT_EQ (host.bypass(), bypassed ? 1.0 : 0.0) << version;
            // Whichever version was read, the state written carries 1.1.6, with the same settings
            // and trailer.
            EXPECT_EQ (host.state(), stateOf ("1.1.6", bypassed)) << version << " written again, by this release";
        }
    }
}

TEST (Vst3Entry, ReadsAndWritesAStateWholeThroughAStreamThatTakesLittleAtATime)
{
    Host host;

    for (const auto saysItsSize : { true, false })
    {
        host.setParamNormalized (host.idOf (u"Processing"), 0.75);

        // The state is longer than 64 bytes, so a single read cannot fetch it. Without a size from
        // the stream, the reader has to go on until nothing more comes.
        EXPECT_EQ (host.restore (stateOf ("1.1.6", true),
                                 { .bytesPerRead = 64, .saysItsSize = saysItsSize, .claimedSize = std::nullopt }),
                   kResultOk);
        EXPECT_EQ (host.valueOf (u"Processing"), 0.25) << "a stream that says its size: " << saysItsSize;
        EXPECT_EQ (host.bypass(), 1.0) << "a stream that says its size: " << saysItsSize;
    }

    // The state restored last must come back with none of its bytes lost, under the same limit of
    // 64.
    EXPECT_EQ (host.getState (64), bytesOf (stateOf ("1.1.6", true)));
}

TEST (Vst3Entry, ProcessesABlockLongerThanTheSetUpsMaximumAsOneCallWould)
{
    Host host, preparedForAll;
    host.start (512);
    // 65536 is the longest block below, so this host never gets more than it was set up for and
    // serves as the reference.
    preparedForAll.start (65536);

    Channels output, expected;

    // Both hosts get the same blocks in the same order, since what they hold from one block
    // affects the next. 65536 is 128 times the maximum; 700 is no multiple of it and leaves 188
    // over.
    for (const auto length : { 512, 1024, 65536, 700 })
    {
        const auto input = noise (length, length);
        EXPECT_EQ (host.process (length, input, output), kResultOk) << length;
        preparedForAll.process (length, input, expected);

        EXPECT_TRUE (allFinite (output)) << length;
        // Two silent outputs would also be equal, so silence is ruled out first.
        EXPECT_NE (output, Channels (2, std::vector<float> ((std::size_t) length))) << "the plug-in's own output";
        EXPECT_EQ (output, expected) << "a block of " << length << " after a maximum of 512";
    }
}

TEST (Vst3Entry, KeepsToItsBuffersWhateverMaximumTheSetUpNames)
{
    // The second host is set up alike and gets the same noise, but none of the later set-ups. A
    // difference in output can therefore only come from those.
    Host host, untouched;
    host.start (512);
    untouched.start (512);

    // The host is active and goes on sending blocks of 512. Accepting 64 must not shrink what was
    // prepared for them.
    EXPECT_EQ (host.setupProcessing (48000.0, 64), kResultOk) << "a smaller maximum while active";
    EXPECT_EQ (host.setupProcessing (48000.0, 0), kInvalidArgument);
    EXPECT_EQ (host.setupProcessing (48000.0, -1), kInvalidArgument);

    Channels output, expected;

    for (int block = 0; block < 4; ++block)
    {
        const auto input = noise (512, block);
        EXPECT_EQ (host.process (512, input, output), kResultOk);
        untouched.process (512, input, expected);
        EXPECT_EQ (output, expected) << "block " << block << ", whole as before";
    }

    // This host has had no valid set-up when it is activated, and then gets a long block. It must
    // still answer with finite samples.
    Host neverSetUpRightly;
    EXPECT_EQ (neverSetUpRightly.setupProcessing (48000.0, 0), kInvalidArgument);
    neverSetUpRightly.setActive (true);
    EXPECT_EQ (neverSetUpRightly.process (4096, noise (4096, 1), output), kResultOk);
    EXPECT_TRUE (allFinite (output));
}

TEST (Vst3Entry, RefusesABlockOfFewerThanNoSamplesAndPassesAnEmptyOne)
{
    Host host;
    host.start (512);
    Channels output;

    // The buffers hold 512 samples throughout; only the count is wrong. The last value has no
    // positive counterpart, so negating it would overflow.
    for (const auto length : { -1, -512, std::numeric_limits<std::int32_t>::min() })
        EXPECT_EQ (host.process (length, noise (512, 1), output), kInvalidArgument) << length;

    // VST3 hosts may send a block of no samples just to pass on parameter changes. The full block
    // after it shows that the refusals left the processor working.
    EXPECT_EQ (host.process (0, noise (512, 1), output), kResultOk);
    EXPECT_EQ (host.process (512, noise (512, 1), output), kResultOk);
    EXPECT_TRUE (allFinite (output));
}

TEST (Vst3Entry, LeavesAParameterWhereItWasWhenTheHostSendsNoNumber)
{
    Host host;
    host.start (512);
    Channels output;

    for (const auto* title : { u"Processing", u"Mix", u"Output", u"Saturation" })
    {
        const auto id = host.idOf (title);
        // Sent through the queue and read back, so that processor and controller both start from
        // 0.25. The values below are then tried by each way in.
        host.process (512, noise (512, 2), output, { { .id = id, .normalisedValue = 0.25 } });
        host.readBackValues();

        for (const auto value : { std::nan (""), HUGE_VAL, -HUGE_VAL })
        {
            host.setParamNormalized (id, value);
            EXPECT_EQ (host.getParamNormalized (id), 0.25)
                << Vst3Host::toUtf8 (title) << ": " << value << " by the controller";
            EXPECT_EQ (host.getParamStringByValue (id, value), host.getParamStringByValue (id, 0.25))
                << Vst3Host::toUtf8 (title) << ": the text of " << value;

            host.process (512, noise (512, 2), output, { { .id = id, .normalisedValue = value } });
            host.readBackValues();
            EXPECT_EQ (host.getParamNormalized (id), 0.25)
                << Vst3Host::toUtf8 (title) << ": " << value << " through the queue";
            EXPECT_TRUE (allFinite (output)) << Vst3Host::toUtf8 (title);
        }
    }

    // A NaN that reached the settings would be saved as text and come back with the project.
    EXPECT_EQ (host.state().find ("nan"), std::string::npos);
}

TEST (Vst3Entry, RefusesASpeakerArrangementWithTheTopBitAndKeepsItsOwn)
{
    Host host;
    const auto stereo = Steinberg::Vst::SpeakerArr::kStereo;

    // An arrangement has one bit for each speaker, so stereo with bit 63 added names three. Any
    // result but success counts as a refusal.
    EXPECT_NE (host.setBusArrangements ({ stereo | (1ull << 63) }, { stereo }), kResultOk);
    // One input bus, still with two channels.
    EXPECT_EQ (host.getChannelsPerBus (true), std::vector { 2 });

    host.start (512);
    Channels output;
    EXPECT_EQ (host.process (512, noise (512, 3), output), kResultOk);
    EXPECT_EQ (output.size(), 2u);
    EXPECT_TRUE (allFinite (output));
}

TEST (Vst3Entry, HasRoomForEveryChannelOfNewArrangementsBeforeItIsActivatedAgain)
{
    using namespace Steinberg::Vst::SpeakerArr;
    Host host;

    ASSERT_EQ (host.setBusArrangements ({ kMono }, { kMono }), kResultOk);
    host.start (512);
    // VST3 lets the buses change only while the component is inactive. The block below comes
    // before the next activation, when what was prepared was prepared for one channel.
    host.setActive (false);
    ASSERT_EQ (host.setBusArrangements ({ kStereo }, { kStereo }), kResultOk);

    Channels output;
    EXPECT_EQ (host.process (512, noise (512, 4), output), kResultOk) << "a block before the host activates it again";
    EXPECT_EQ (output.size(), 2u);
    EXPECT_TRUE (allFinite (output));
}
