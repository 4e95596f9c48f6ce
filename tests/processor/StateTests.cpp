#include "support/EditLog.h"
#include "support/Processing.h"
#include "support/StateBytes.h"
#include "support/WithJuce.h"

namespace
{
const std::string handWritten =
    R"(<?xml version="1.0" encoding="UTF-8"?> <Zibilo Processing="0.25" Knee="0.75" Intensity="0.5" Bypass="1.0" )"
    R"(FrequencyLo="0.125" FrequencyHi="0.875" Output="0.5" StereoLink="0.25" StereoMode="1.0" Quality="0.75" )"
    R"(Audition="0.5" Hicut="0.375" Saturation="0.625" Mix="0.5" Attack="0.0625" Release="0.9375" Lookahead="1.0" )"
    R"(Meter="1.0" FilterSaturatio="0.0" PresetPath="/a/Zo&#235; &amp; I.zblopreset" VersionNum="1.1.6"/>)";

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

struct State : WithJuce
{
    void load (const std::string& text) { restore (processor, stateBytes (text)); }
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

    juce::MemoryBlock bytes (5000, true);
    processor.getStateInformation (bytes);
    EXPECT_EQ (bytes, stateBytes (handWritten));
}

TEST_F (State, IsReadFromOtherBuildsWithoutAWordToTheHost)
{
    const EditLog log (processor);
    load (handWritten);

    EXPECT_EQ (processor.getValues(), handWrittenValues);
    EXPECT_EQ (processor.getPresetPath(), handWrittenPath);
    EXPECT_EQ (log.numEditedParameters(), 0u);
}

TEST_F (State, IsReadLeniently)
{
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
                { R"(<Z Bypass="-3"/>)", Slot::bypass, 0.0f },
                { R"(<Z FilterSaturatio="7"/>)", Slot::filterSat, 1.0f },
                { "<!-- a --><Z\n New = '>' Mix='0.25'><a b='/>'>&x;<![CDATA[<a>]]><!-- <a> --></a></Z>junk", Slot::mix,
                  0.25f },
                { R"(<Z Mix="0.25">)" + repeated ("<a/><b></b>", 80) + "</Z>", Slot::mix, 0.25f },
                { R"(<!DOCTYPE Z [<!ELEMENT Z EMPTY>]><Z Mix="0.25"/>)", Slot::mix, 0.25f },
                { R"(<?xml version="1.0" encoding="ISO-8859-1"?><Z Mix="0.25"/>)", Slot::mix, 0.25f },
                { R"(<Z Mix="0.25" )", Slot::mix, 0.25f },
                { R"(<Z Mix=0.25/>)", Slot::mix, 1.0f },
                // JUCE's reader takes the 0xC9 and the space after it for one character of white space.
                { "<Z\xc9 Mix='0.25'/>", Slot::mix, 0.25f } };

    for (const auto& [text, slot, value] : cases)
    {
        load (handWritten);
        load (text);

        EXPECT_EQ (processor.valueOf (slot), value) << text.substr (0, 80);
        EXPECT_TRUE (processor.getPresetPath().isEmpty());
    }

    auto overlong = stateBytes (R"(<Z Mix="0.75"/>)");
    overlong[6] = 1;
    restore (processor, overlong);
    EXPECT_EQ (processor.valueOf (Slot::mix), 0.75f);
}

TEST_F (State, IsReadAsJucesParserReadsAHandEdit)
{
    // A text editor that saved the path in Latin-1. JUCE's reader steps over the two bytes after the 0xEB, the
    // ampersand among them, and so keeps "&amp;" as it stands.
    const auto at = handWritten.find ("&#235;");
    load (handWritten.substr (0, at) + '\xeb' + handWritten.substr (at + std::strlen ("&#235;")));

    EXPECT_EQ (processor.getValues(), handWrittenValues);
    EXPECT_EQ (processor.getPresetPath().toStdString(), "/a/Zo\xeb &amp; I.zblopreset");

    // A file that ends after the last parameter. Without "VersionNum" the knee is read the old way round.
    const auto fullText = stateBytes (handWritten);
    const auto end = handWritten.find ("PresetPath");
    restore (processor, { fullText.getData(), sizeof (std::uint32_t) * 2 + end });

    auto expected = handWrittenValues;
    expected[Slot::knee] = 1.0f - expected[Slot::knee];
    EXPECT_EQ (processor.getValues(), expected);
    EXPECT_TRUE (processor.getPresetPath().isEmpty());
}

TEST_F (State, ThatIsDamagedChangesNothing)
{
    const auto withByte = [] (int index, char value)
    {
        auto bytes = stateBytes ("<Z/>");
        bytes[index] = value;
        return bytes;
    };

    const juce::MemoryBlock rejected[] { {},
                                         { stateBytes ("<Z/>").getData(), 8 },
                                         withByte (0, 'W'),
                                         withByte (4, 0),
                                         withByte (7, '\x80'),
                                         stateBytes ("no XML"),
                                         stateBytes (R"(<Z Mix="0.25" Kn)"),
                                         stateBytes (R"(<Z Mix="0.2)"),
                                         stateBytes (R"(<Z Mix="0.25"><a></Z>)"),
                                         stateBytes ("<Z PresetPath=\"\xff\"/>"),
                                         stateBytes (repeated ("<a>", 200000) + repeated ("</a>", 200000)),
                                         stateBytes (repeated ("<a b='</a>'><!-- </a> -->", 200000)
                                                     + repeated ("</a>", 200000)),
                                         // Where JUCE's parser reads past the "</a>", inside an entity or a character.
                                         stateBytes ("<Z>" + repeated ("<a>&x</a>;", 200000) + "</Z>"),
                                         stateBytes ("<Z>" + repeated ("<a>\xf0</a>", 200000) + "</Z>"),
                                         // JUCE's parser takes half a minute over it.
                                         stateBytes ("<Z Mix=\"0.25\">" + repeated ("&", 200000) + "</Z>"),
                                         // JUCE's parser goes round for ever, asserts, or writes past a string.
                                         stateBytes (R"(<Z Mix="0.25"><?x?>text</Z>)"),
                                         stateBytes (R"(<Z Mix="0.25" 1x="2"/>)"),
                                         stateBytes (R"(<Z Mix="0.25" New="&#x1)"),
                                         stateBytes ("<Z Mix=\"0.25\" PresetPath=\"\xc0\xbc\"/>"),
                                         // JUCE's parser expands these entities forever, the first in a loop.
                                         stateBytes (R"(<!DOCTYPE Z [<!ENTITY e "ab;&">]><Z Mix="0.25" New="&e;"/>)"),
                                         stateBytes (R"(<!DOCTYPE Z [<!ENTITY e "x&e;">]><Z Mix="0.25" New="&e;"/>)"),
                                         stateBytes (R"(<!DOCTYPE Z [<!entity e "x&e;">]><Z Mix="0.25" New="&e;"/>)") };

    for (const auto& bytes : rejected)
    {
        load (handWritten);
        restore (processor, bytes);
        EXPECT_EQ (stateOf (processor), stateBytes (handWritten)) << "case " << &bytes - rejected;
    }
}

TEST_F (State, SurvivesThousandsOfMutations)
{
    const char* const fragments[] {
        "<",  ">",   "/>", "\"",           "&",    "&#",       "&#x", "&#0;", "&#99999999999;", "<!--",
        "<?", "nan", "-",  "e99999999999", "\xf0", "\xc3\xab", " "
    };

    juce::Random random (11);
    auto numRejected = 0;

    for (int round = 0; round < 6000; ++round)
    {
        auto text = handWritten;

        for (int edits = random.nextInt (3); edits > 0; --edits)
            text.insert ((std::size_t) random.nextInt ((int) text.size()),
                         fragments[random.nextInt ((int) std::size (fragments))]);

        auto bytes = stateBytes (text);

        if (round % 2 == 0)
            bytes[random.nextInt ((int) bytes.getSize())] = (char) random.nextInt (256);

        if (round % 3 == 0)
            bytes.setSize ((std::size_t) random.nextInt ((int) bytes.getSize()));

        const auto before = stateOf (processor);

        if (! processor.recallState (bytes))
        {
            ++numRejected;
            ASSERT_EQ (stateOf (processor), before) << "round " << round;
        }

        for (const auto value : processor.getValues())
            ASSERT_TRUE (value >= 0.0f && value <= 1.0f) << "round " << round;
    }

    RecordProperty ("rejected", numRejected);
    EXPECT_TRUE (numRejected > 1000 && numRejected < 5500) << numRejected;
}

using AB = State;

TEST_F (AB, EachSlotKeepsItsOwnSettingsAndTheHostHearsOfASwitch)
{
    setThreshold (0.25f);
    processor.switchToOtherSlot();
    EXPECT_EQ (threshold(), 0.25f) << "an empty slot leaves the settings";

    setThreshold (0.75f);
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
    load ("no XML");
    load (R"(<Z Processing="0.25"/>)");
    load (R"(<Z Processing="0.75"/>)");

    processor.switchToOtherSlot();
    EXPECT_EQ (threshold(), 0.25f);
}

TEST_F (AB, ASlotFilledBeforeTheFirstLoadKeepsWhatItHolds)
{
    setThreshold (0.5f);
    processor.copyToOtherSlot();
    load (R"(<Z Processing="0.25"/>)");

    processor.switchToOtherSlot();
    EXPECT_EQ (threshold(), 0.5f);
}
