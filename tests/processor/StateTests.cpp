/*
 * Checks the state that the processor exchanges with a host: the exact bytes it writes, the odd
 * texts it accepts, the damaged ones it refuses, and the time all this takes. stateBytes() puts a
 * text into the binary form, restore() or recallState() feeds it in, and the outcome is read from
 * the values, the preset path or stateOf(). Tables of cases load handWritten before each case, so
 * that a value left over or half applied shows. The AB tests use the same fixture for the two
 * slots of settings and their dependence on the first accepted load.
 */
#include "support/EditLog.h"
#include "support/Processing.h"
#include "support/StateBytes.h"
#include "support/WithJuce.h"

namespace
{
// The numbers are sums of powers of two, so a float holds them exactly and they are written back
// with the same few digits. The path needs both a numeric reference and an escaped '&'.
const std::string handWritten =
    R"(<?xml version="1.0" encoding="UTF-8"?> <Zibilo Processing="0.25" Knee="0.75" Intensity="0.5" Bypass="1.0" )"
    R"(FrequencyLo="0.125" FrequencyHi="0.875" Output="0.5" StereoLink="0.25" StereoMode="1.0" Quality="0.75" )"
    R"(Audition="0.5" Hicut="0.375" Saturation="0.625" Mix="0.5" Attack="0.0625" Release="0.9375" Lookahead="1.0" )"
    R"(Meter="1.0" FilterSaturatio="0.0" PresetPath="/a/Zo&#235; &amp; I.zblopreset" VersionNum="1.1.6"/>)";

// In slot order, which is also the order of the attributes above: the first value is Processing,
// the last FilterSaturatio. PresetPath and VersionNum are no parameters and have no place here.
constexpr ParameterValues handWrittenValues { 0.25f, 0.75f,  0.5f,   1.0f, 0.125f,  0.875f,  0.5f, 0.25f, 1.0f, 0.75f,
                                              0.5f,  0.375f, 0.625f, 0.5f, 0.0625f, 0.9375f, 1.0f, 1.0f,  0.0f };

// What a fresh instance of any build writes: the defaults, some of them with the digits of a float widened to double.
const std::string handWrittenDefaults =
    R"(<?xml version="1.0" encoding="UTF-8"?> <Zibilo Processing="0.6666666865348816" Knee="0.5" )"
    R"(Intensity="0.4444444477558136" Bypass="0.0" FrequencyLo="0.5372434854507446" FrequencyHi="0.7686219215393066" )"
    R"(Output="0.3333333432674408" StereoLink="1.0" StereoMode="0.0" Quality="0.0" Audition="0.0" Hicut="1.0" )"
    R"(Saturation="0.0" Mix="1.0" Attack="0.1473594307899475" Release="0.1510483026504517" Lookahead="0.0" )"
    R"(Meter="1.0" FilterSaturatio="0.0" PresetPath="" VersionNum="1.1.6"/>)";

const juce::String handWrittenPath (juce::CharPointer_UTF8 ("/a/Zo\xc3\xab & I.zblopreset"));

std::string repeated (const std::string& text, int times)
{
    return juce::String::repeatedString (juce::String (text), times).toStdString();
}

// WithJuce is a base class, so it is constructed before the processor and destroyed after it.
struct State : WithJuce
{
    void load (const std::string& text) { restore (processor, stateBytes (text)); }
    // Takes the normalised value from 0 to 1, and setValue() sets it without telling the host, so
    // an EditLog made earlier would hear nothing of it.
    void setThreshold (float value) { processor.parameter (Slot::thresh).setValue (value); }
    float threshold() const { return processor.valueOf (Slot::thresh); }

    ZibiloAudioProcessor processor;
};
} // namespace

TEST_F (State, IsWrittenByteForByteAsOtherBuildsExpectIt)
{
    EXPECT_EQ (stateOf (processor), stateBytes (handWrittenDefaults));

    for (std::size_t slot = 0; slot < Slot::count; ++slot)
        processor.parameterList[slot]->setValue (handWrittenValues[slot]);

    processor.setPresetPath (handWrittenPath);

    // Starts with 5000 zero bytes, so that the comparison fails if the processor appends to the
    // block or leaves its old size instead of replacing it.
    juce::MemoryBlock bytes (5000, true);
    processor.getStateInformation (bytes);
    EXPECT_EQ (bytes, stateBytes (handWritten));
}

TEST_F (State, IsReadFromOtherBuildsWithoutAWordToTheHost)
{
    // Made before the load, as it can report only the edits made while it listens.
    const EditLog log (processor);
    load (handWritten);

    EXPECT_EQ (processor.getValues(), handWrittenValues);
    EXPECT_EQ (processor.getPresetPath(), handWrittenPath);
    EXPECT_EQ (log.numEditedParameters(), 0u);
}

TEST_F (State, IsReadLeniently)
{
    // Knee without VersionNum is turned round, 1 - 0.25 = 0.75, and an empty VersionNum is enough
    // to prevent that. Text that is no number counts as 0, a number that is not finite gives the
    // default, and a finite one is limited to the range from 0 to 1. Mix and Saturation tell these
    // apart because their defaults are 1 and 0: "-inf" limited would give a mix of 0, and "1e999"
    // limited a saturation of 1. Of two equal attributes the first counts.
    const struct
    {
        std::string text;
        Slot::Index slot;
        float value;
    } cases[] { { R"(<Z Knee="0.25"/>)", Slot::knee, 0.75f },
                { R"(<Z Knee="0.25" VersionNum=""/>)", Slot::knee, 0.25f },
                { R"(<Z/>)", Slot::mix, 1.0f },
                { R"(<Z Mix="half"/>)", Slot::mix, 0.0f },
                { R"(<Z Mix="nan"/>)", Slot::mix, 1.0f },
                { R"(<Z Mix="-inf"/>)", Slot::mix, 1.0f },
                { R"(<Z Saturation="1e999"/>)", Slot::saturation, 0.0f },
                { R"(<Z Saturation="1e300"/>)", Slot::saturation, 1.0f },
                { R"(<Z Saturation="1e99999999999"/>)", Slot::saturation, 0.0f },
                { R"(<Z Mix="5e-0000000000000000000001"/>)", Slot::mix, 0.5f },
                { R"(<Z Bypass="-3"/>)", Slot::bypass, 0.0f },
                { R"(<Z FilterSaturatio="7"/>)", Slot::filterSat, 1.0f },
                { "<!-- a --><Z\n New = '>' Mix='0.25'><a b='/>'>&amp;<![CDATA[<a>]]><?x?>t<!-- <a> --></a></Z>junk",
                  Slot::mix, 0.25f },
                { R"(<Z Mix="0.25">)" + repeated ("<a/><b></b>", 80) + "</Z>", Slot::mix, 0.25f },
                { R"(<Z Mix="0.25" Mix="0.5" New="&#1;&#x10FFFF;&LT;"/>)", Slot::mix, 0.25f },
                { R"(<Z New="a & b" Mix="0.25&x;"/>)", Slot::mix, 0.25f },
                { "<Z i=\"&\xfd\xfdmm\xfdmm\xfd\xfd;\" Mix=\"0.25\"/>", Slot::mix, 0.25f },
                { R"(<Z Mix="0.25">&x; a & b)" + repeated ("&", 200000) + "</Z>", Slot::mix, 0.25f },
                { R"(<Z Mix="0.25">)" + repeated ("<a>", 255) + repeated ("</a>", 255) + "</Z>", Slot::mix, 0.25f },
                { R"(<?xml version="1.0" encoding="ISO-8859-1"?><Z Mix="0.25"/>)", Slot::mix, 0.25f },
                { R"(<Z Mix="0.25" )", Slot::mix, 0.25f },
                { R"(<Z Mix=0.25/>)", Slot::mix, 1.0f },
                { "<Z\xc9 Mix='0.25'/>", Slot::mix, 0.25f } };

    for (const auto& [text, slot, value] : cases)
    {
        // Gives every case the same start, with a path that is not empty.
        load (handWritten);
        load (text);

        EXPECT_EQ (processor.valueOf (slot), value) << text.substr (0, 80);
        // None of the texts has a PresetPath, so an accepted load empties the path. This shows
        // that the text was accepted even where the expected value equals the one before, as with
        // the first knee.
        EXPECT_TRUE (processor.getPresetPath().isEmpty());
    }

    auto overlong = stateBytes (R"(<Z Mix="0.75"/>)");
    // Bytes 4 to 7 are the length of the text, little-endian, so a 1 in byte 6 adds 65,536 to it.
    // The text is then shorter than its stated length and must still be read up to its real end.
    overlong[6] = 1;
    restore (processor, overlong);
    EXPECT_EQ (processor.valueOf (Slot::mix), 0.75f);
}

TEST_F (State, IsReadAsAHandEditMeantIt)
{
    // A text editor that saved the path in Latin-1.
    const auto at = handWritten.find ("&#235;");
    // The byte 0xEB is 235, the character that the six characters of the reference stood for, so
    // the path must come out the same.
    load (handWritten.substr (0, at) + '\xeb' + handWritten.substr (at + std::strlen ("&#235;")));

    EXPECT_EQ (processor.getValues(), handWrittenValues);
    EXPECT_EQ (processor.getPresetPath(), handWrittenPath);

    // Bytes that are no UTF-8, wherever they stand, are Latin-1 too.
    // Overlong forms of '<' in two, three and four bytes, a surrogate, a character past U+10FFFF and a cut sequence.
    load ("<Z\xff PresetPath=\"\xc0\xbc\xe0\x80\xbc\xf0\x80\x80\xbc\xed\xa0\x80\xf4\x90\x80\x80\xe2\x82\"/>");
    // The 18 bytes become 18 characters, each of two bytes in UTF-8: 0xC0 turns into C3 80 and
    // 0xBC into C2 BC. No sequence may be half decoded or dropped.
    EXPECT_EQ (processor.getPresetPath(), juce::String (juce::CharPointer_UTF8 ("\xc3\x80\xc2\xbc"
                                                                                "\xc3\xa0\xc2\x80\xc2\xbc"
                                                                                "\xc3\xb0\xc2\x80\xc2\x80\xc2\xbc"
                                                                                "\xc3\xad\xc2\xa0\xc2\x80"
                                                                                "\xc3\xb4\xc2\x90\xc2\x80\xc2\x80"
                                                                                "\xc3\xa2\xc2\x82")));

    // An '&' that begins no reference is itself, and the values after it load too.
    for (const std::string path : { "/a/R&B;mix.zblopreset", "/a/A & B/", "/a/&amp &x; &" })
    {
        const auto start = handWritten.find ("/a/");
        // Puts the path in without escaping, between its opening and its closing quote, and keeps
        // the rest of the text.
        load (handWritten.substr (0, start) + path + handWritten.substr (handWritten.find ('"', start)));

        // VersionNum stands after the path, so the knee shows whether reading went on: without it
        // the knee would be 0.25 and not 0.75.
        EXPECT_EQ (processor.getValues(), handWrittenValues) << path;
        EXPECT_EQ (processor.getPresetPath(), juce::String (path)) << path;
    }

    // A file that ends after the last parameter. Without "VersionNum" the knee is read the old way round.
    const auto fullText = stateBytes (handWritten);
    const auto end = handWritten.find ("PresetPath");
    // Eight bytes of header and the text up to PresetPath. The header still states the full
    // length.
    restore (processor, { fullText.getData(), sizeof (std::uint32_t) * 2 + end });

    auto expected = handWrittenValues;
    // The text says 0.75, so the value read is 0.25.
    expected[Slot::knee] = 1.0f - expected[Slot::knee];
    EXPECT_EQ (processor.getValues(), expected);
    EXPECT_TRUE (processor.getPresetPath().isEmpty());
}

TEST_F (State, ThatIsDamagedChangesNothing)
{
    // Changes one byte of an otherwise good state. Index 0 is in the mark at the start, 4 is the
    // lowest byte of the length, and '\x80' at 7 makes the length negative as a signed number.
    const auto withByte = [] (int index, char value)
    {
        auto bytes = stateBytes ("<Z/>");
        bytes[index] = value;
        return bytes;
    };

    // Many of these are the other side of a case that IsReadLeniently accepts: 256 nested elements
    // against 255, or a text cut inside a name against one cut after a complete attribute. The
    // reference 4294967361 is 2^32 + 65, which would pass as 'A' if the sum wrapped in 32 bits.
    const juce::MemoryBlock rejected[] { {},
                                         { stateBytes ("<Z/>").getData(), 8 },
                                         withByte (0, 'W'),
                                         withByte (4, 0),
                                         withByte (7, '\x80'),
                                         stateBytes ("no XML"),
                                         stateBytes (R"(<Z Mix="0.25" Kn)"),
                                         stateBytes (R"(<Z Mix="0.2)"),
                                         stateBytes (R"(<Z Mix="0.25"><a></Z>)"),
                                         stateBytes (repeated ("<a>", 200000) + repeated ("</a>", 200000)),
                                         stateBytes (R"(<Z Mix="0.25">)" + repeated ("<a>", 256)
                                                     + repeated ("</a>", 256) + "</Z>"),
                                         stateBytes (R"(<Z Mix="0.25"><a></a)"),
                                         stateBytes (R"(<Z Mix="0.25"><!-- a)"),
                                         stateBytes (R"(<Z Mix="0.25"><![CDATA[)"),
                                         stateBytes (R"(<Z Mix="0.25"><?x)"),
                                         stateBytes (R"(<Z Mix="0.25"><a b=c/></Z>)"),
                                         stateBytes (R"(<Z Mix="0.25"><!x></Z>)"),
                                         stateBytes (R"(<Z Mix="0.25" 1x="2"/>)"),
                                         stateBytes (R"(<Z Mix="0.25" x="2" %/>)"),
                                         stateBytes (R"(<Z Mix="0.25"><1x/></Z>)"),
                                         stateBytes (R"(<?xml version="1.0"<Z Mix="0.25"/>)"),
                                         stateBytes (R"(<!DOCTYPE Z [<!ELEMENT Z EMPTY>]><Z Mix="0.25"/>)"),
                                         stateBytes ("<!DOCTYPE$\xa0Z><Z x=\"&;"),
                                         stateBytes (R"(<!DOCTYPE Z [<!ENTITY e "x&e;">]><Z Mix="0.25" New="&e;"/>)"),
                                         // Numeric references that are malformed or name no character.
                                         stateBytes (R"(<Z Mix="0.25" New="&#0;"/>)"),
                                         stateBytes (R"(<Z Mix="0.25" New="&#xD800;"/>)"),
                                         stateBytes (R"(<Z Mix="0.25" New="&#x110000;"/>)"),
                                         stateBytes (R"(<Z Mix="0.25" New="&#x000000041;"/>)"),
                                         stateBytes (R"(<Z Mix="0.25" New="&#4294967361;"/>)"),
                                         stateBytes (R"(<Z Mix="0.25" New="&#65"/>)"),
                                         stateBytes (R"(<Z Mix="0.25" New="&#x;"/>)"),
                                         stateBytes (R"(<Z Mix="0.25" New="&#x1)"),
                                         stateBytes ("<Z k=\"&\xbb\xbb"),
                                         stateBytes (R"(<Z Mix="0.25">&#65</Z>)"),
                                         stateBytes ("<Z" + repeated (" a=''", 1025) + "/>"),
                                         stateBytes ("<Z Mix=\"0.25\" New=\"" + std::string (1 << 20, 'a') + "\"/>") };

    for (const auto& bytes : rejected)
    {
        // Loaded again for each case, so that a change let through by one case cannot make the
        // next one fail.
        load (handWritten);
        restore (processor, bytes);
        // Compares the whole state, path included, as a refused text must not leave behind even
        // the Mix that it gave before the fault. The difference of the addresses is the index of
        // the case.
        EXPECT_EQ (stateOf (processor), stateBytes (handWritten)) << "case " << &bytes - rejected;
    }
}

TEST_F (State, AddsNoNameThatItDoesNotReadToJucesPoolOfStrings)
{
    // The pool serves the host's whole process, and keeps what it holds for half a minute at least after its last
    // sweep. It takes a string that it does not hold yet as it is, with its characters where they already are.
    auto& pool = juce::StringPool::getGlobalPool();
    // Drops the strings that the pool alone still holds, so that names left by earlier tests
    // cannot be mistaken for those of this load.
    pool.garbageCollect();
    load (R"(<UnreadTag UnreadName="" Mix="0.25"/>)");
    // Without a load that took effect, the check of the pool below would prove nothing.
    ASSERT_EQ (processor.valueOf (Slot::mix), 0.25f);

    // Asking the pool also adds the string. It gives back the same characters if the name was new,
    // and those of an earlier copy at another address if the load had put it there.
    for (const juce::String unread : { "UnreadTag", "UnreadName" })
        EXPECT_EQ ((const void*) pool.getPooledString (unread).getCharPointer().getAddress(),
                   (const void*) unread.getCharPointer().getAddress())
            << unread;
}

TEST_F (State, IsReadInTimeThatGrowsWithItsLengthAlone)
{
    constexpr auto megabyte = 1 << 20;

    // An optimised build takes a fifth of this at most, and a sanitizer's up to twenty times as long. Before the reader
    // was our own, the first text took over a minute.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr auto longestMsPerMegabyte = 1000.0;
#else
    constexpr auto longestMsPerMegabyte = 50.0;
#endif
    // Stops before the text would pass one megabyte, so the limit per megabyte can be compared
    // with the measured time directly, without scaling.
    const auto filled = [] (std::string text, const std::string& filling)
    {
        while (text.size() + filling.size() <= megabyte)
            text += filling;

        return text;
    };

    // Some of these are accepted and some refused, which is not checked. A refusal has to be as
    // quick as a load.
    const std::string texts[] { filled ("<Z", " a=''"),
                                filled ("<Z Mix='0.25' a='", "&amp;"),
                                filled ("<Z>" + repeated ("&", 4000), "x"),
                                filled ("<Z>", "<a/><!-- -->&#x41;<![CDATA[]]>"),
                                filled ("<Z>" + repeated ("<a>", 255), "</a><a>"),
                                filled ("", "<!--"),
                                filled ("<Z>", "</"),
                                filled ("<Z a='", "\xfd\xff\xc3"),
                                filled ("<Z Mix='", "e+000099999") + "'/>" };

    for (const auto& text : texts)
    {
        // Built before the clock starts, so that the copy of the text is not measured.
        const auto bytes = stateBytes (text);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        restore (processor, bytes);

        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, longestMsPerMegabyte) << text.substr (0, 40);
    }
}

TEST_F (State, SurvivesThousandsOfMutations)
{
    const char* const fragments[] {
        "<",  ">",   "/>", "\"",           "&",    "&#",       "&#x", "&#0;", "&#99999999999;", "<!--",
        "<?", "nan", "-",  "e99999999999", "\xf0", "\xc3\xab", " "
    };

    // A fixed seed gives the same mutations in every run, so the round named by a failure can be
    // repeated. It has to be reached from round 0, since both the generator and the processor
    // carry over.
    juce::Random random (11);
    auto numRejected = 0;

    for (int round = 0; round < 6000; ++round)
    {
        auto text = handWritten;

        // Inserts no, one or two fragments, so some rounds leave the text whole.
        for (int edits = random.nextInt (3); edits > 0; --edits)
            text.insert ((std::size_t) random.nextInt ((int) text.size()),
                         fragments[random.nextInt ((int) std::size (fragments))]);

        auto bytes = stateBytes (text);

        // Half of the rounds change a byte, of the header or the text, and a third cut the end
        // off. In 6000 rounds, 1000 do both and 2000 do neither.
        if (round % 2 == 0)
            bytes[random.nextInt ((int) bytes.getSize())] = (char) random.nextInt (256);

        if (round % 3 == 0)
            bytes.setSize ((std::size_t) random.nextInt ((int) bytes.getSize()));

        // Taken anew in each round, because an accepted mutation stays loaded and is the start of
        // the next.
        const auto before = stateOf (processor);

        // Called directly, as its result tells a refused state from an accepted one.
        if (! processor.recallState (bytes))
        {
            ++numRejected;
            ASSERT_EQ (stateOf (processor), before) << "round " << round;
        }

        // Written as two comparisons that must hold, which a NaN fails as well.
        for (const auto value : processor.getValues())
            ASSERT_TRUE (value >= 0.0f && value <= 1.0f) << "round " << round;
    }

    RecordProperty ("rejected", numRejected);
    // Guards the test itself: if nearly all mutations were refused, or nearly none, one of the two
    // paths would hardly be tried.
    EXPECT_TRUE (numRejected > 1000 && numRejected < 5500) << numRejected;
}

using AB = State;

// The first switch finds the other slot empty and carries 0.25 over. After 0.75 is set there,
// switching goes back to 0.25 and then to 0.75. The copy then replaces the 0.25 of the slot not in
// use, so the last switch gives 0.75 although 0.5 was set just before.
TEST_F (AB, EachSlotKeepsItsOwnSettingsAndTheHostHearsOfASwitch)
{
    setThreshold (0.25f);
    processor.switchToOtherSlot();
    EXPECT_EQ (threshold(), 0.25f) << "an empty slot leaves the settings";

    setThreshold (0.75f);
    // Made after the threshold was set, so that it records the switch alone. Parameters that are
    // equal in both slots must not be reported.
    const EditLog log (processor);
    processor.switchToOtherSlot();

    EXPECT_EQ (threshold(), 0.25f);
    EXPECT_EQ (log.of (Slot::thresh), "(=)");
    EXPECT_EQ (log.numEditedParameters(), 1u);

    processor.switchToOtherSlot();
    EXPECT_EQ (threshold(), 0.75f);

    processor.copyToOtherSlot();
    setThreshold (0.5f);
    processor.switchToOtherSlot();
    EXPECT_EQ (threshold(), 0.75f);
}

TEST_F (AB, OnlyTheFirstLoadFillsTheSlots)
{
    // A refused text does not count as the first load. The 0.25 that follows fills both slots, and
    // the 0.75 changes only the one in use, so a switch finds 0.25.
    load ("no XML");
    load (R"(<Z Processing="0.25"/>)");
    load (R"(<Z Processing="0.75"/>)");

    processor.switchToOtherSlot();
    EXPECT_EQ (threshold(), 0.25f);
}

TEST_F (AB, ASlotFilledBeforeTheFirstLoadKeepsWhatItHolds)
{
    setThreshold (0.5f);
    // Fills the other slot with 0.5 before any load, so the first load has no empty slot there to
    // fill with its 0.25.
    processor.copyToOtherSlot();
    load (R"(<Z Processing="0.25"/>)");

    processor.switchToOtherSlot();
    EXPECT_EQ (threshold(), 0.5f);
}
