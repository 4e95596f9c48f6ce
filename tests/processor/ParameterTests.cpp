/*
 * Checks the processor's parameters as a host and a user meet them: the text they show, the text
 * they read, and what they do with values that are out of range or no number. The tests type text
 * through configure or set normalised values from 0 to 1, then read back the text, the value or
 * the saved state. They share a fixture that holds the processor, and its second name,
 * HostContract, groups the check of the channel layouts.
 */
#include "support/Processing.h"
#include "support/StateBytes.h"
#include "support/WithJuce.h"

// WithJuce is a base, so it is constructed before the processor and destroyed after it. GoogleTest
// makes a new fixture for each test, so no test sees the values another has set.
struct Parameters : WithJuce
{
    ZibiloAudioProcessor processor;
};

TEST_F (Parameters, KeepTheIdsNamesRangesAndDefaultsThatProjectsRelyOn)
{
    // ID, name, then the lowest, the default and the highest value as shown, and the unit.
    const char* const expected[] { "thresh|Processing|-60.0|-20.0|0.0| dB",
                                   "knee|Knee|-20.0|-10.0|0.0| dB",
                                   "ratio|Intensity|1.0|5.0|10.0|:1",
                                   "bypass|Bypass|Off|Off|On|",
                                   "freqLo|Frequency Lo|1.0|5.0|20.0|kHz",
                                   "freqHi|Frequency Hi|1.0|10.0|20.0|kHz",
                                   "output|Output|-10.0|0.0|20.0| dB",
                                   "stereolink|Stereo Link|0.0|100.0|100.0|%",
                                   "msencode|Stereo Mode|Off|Off|On|",
                                   "oversample|Quality|1X|1X|16x|",
                                   "audition|Audition|Off|Off|Filter|",
                                   "hicut|Hicut|3.0|20.0|20.0|kHz",
                                   "saturation|Saturation|0|0|100|%",
                                   "mix|Mix|0|100|100|%",
                                   "atk|Attack|0.0|2.0|30.0|ms",
                                   "rel|Release|1.0|5.0|120.0|ms",
                                   "lookahead|Lookahead|Off|Off|On|",
                                   "meter|Meter|-90.0000000|0.0000000|0.0000000| dB",
                                   "filterSat|Filter Saturation|Off|Off|On|" };

    // Has to stop the test on a mismatch: with more parameters than rows, the loop would read past
    // the end of the table.
    ASSERT_EQ (processor.getParameters().size(), (int) std::size (expected));

    for (int index = 0; index < processor.getParameters().size(); ++index)
    {
        const auto& p = dynamic_cast<juce::HostedAudioProcessorParameter&> (*processor.getParameters()[index]);
        // The current value stands for the default here, as nothing has been set since the
        // processor was built.
        const juce::StringArray fields { p.getParameterID(),        p.getName (32),       p.getText (0.0f, 32),
                                         p.getCurrentValueAsText(), p.getText (1.0f, 32), p.getLabel() };

        EXPECT_EQ (fields.joinIntoString ("|").toStdString(), expected[index]);
        // Compares two truths, so a meter category anywhere else fails as well. It also ties
        // Slot::meter to its place in the list, which is index 17 in the table above.
        EXPECT_EQ (p.getCategory() == juce::AudioProcessorParameter::outputMeter, index == Slot::meter);
    }
}

TEST_F (Parameters, ReadTypedTextAndShowTheResult)
{
    // A positive threshold or knee is read as its negative, so 12 gives -12.0. A frequency of 7000
    // is taken as Hz and shows 7.0, while 999 still counts as kHz and is limited to 20.0. Halves
    // of the mix round up: 49.5 shows 50 and 50.5 shows 51.
    const struct
    {
        Slot::Index slot;
        const char *typed, *shown;
    } cases[] { { Slot::thresh, "12", "-12.0" },  { Slot::thresh, "-75 dB", "-60.0" },
                { Slot::knee, "5", "-5.0" },      { Slot::ratio, "3.5:1", "3.5" },
                { Slot::ratio, "nan", "1.0" },    { Slot::output, "-0.04", "-0.0" },
                { Slot::mix, "49.5", "50" },      { Slot::mix, "50.5", "51" },
                { Slot::freqLo, "7", "7.0" },     { Slot::freqLo, "7000", "7.0" },
                { Slot::freqLo, "0.5", "1.0" },   { Slot::freqLo, "999", "20.0" },
                { Slot::freqHi, "-3", "1.0" },    { Slot::freqHi, "words", "1.0" },
                { Slot::hicut, "12kHz", "12.0" }, { Slot::atk, "12.5", "12.5" },
                { Slot::atk, "-1", "0.0" },       { Slot::rel, "0.5", "1.0" },
                { Slot::rel, "60 ms", "60.0" },   { Slot::rel, "inf", "120.0" },
                { Slot::oversample, "2X", "2X" }, { Slot::oversample, "4x", "4x" },
                { Slot::oversample, "8x", "8x" }, { Slot::audition, "Difference", "Difference" } };

    for (const auto& [slot, typed, shown] : cases)
    {
        // The cases run in order on one processor, so "nan" is typed over a ratio of 3.5 and must
        // still give the lowest value, not the one before it.
        configure (processor, { { slot, typed } });
        EXPECT_EQ (processor.parameter (slot).getCurrentValueAsText().toStdString(), shown) << "after typing " << typed;
    }
}

TEST_F (Parameters, ReadAnyTextAsAValueInTheirRange)
{
    // clang-format off
    const char* const texts[] { "nan", "-nan", "inf", "-inf", "1e999999999999", "-1e999999999999", "-2147483648", "",
                                " -", "99999999999999999999999999999999999999999" };
    // clang-format on

    for (const auto* parameter : processor.parameterList)
        for (const auto* text : texts)
        {
            // A value that is not a number fails both comparisons, so this catches it along with
            // one outside the range.
            const auto value = parameter->getValueForText (text);
            EXPECT_TRUE (value >= 0.0f && value <= 1.0f)
                << parameter->getName (32) << " reads " << text << " as " << value;
        }

    // A switch reads a whole number as JUCE does, but for one that overflowed there; the meter reads as the others.
    const struct
    {
        Slot::Index slot;
        const char* typed;
        float value;
    } cases[] { { Slot::bypass, "YES", 1.0f },         { Slot::bypass, "0.5", 0.0f },
                { Slot::bypass, "-2147483648", 1.0f }, { Slot::bypass, "4294967296", 1.0f },
                { Slot::meter, "nan", 1.0f },          { Slot::meter, "-1e99999999999", 0.0f } };

    // 4294967296 is 2^32, which would wrap to 0 in 32 bits and read as Off; it has to read as On.
    // "0.5" has the whole part 0 and so is Off.
    for (const auto& [slot, typed, value] : cases)
        EXPECT_EQ (processor.parameter (slot).getValueForText (typed), value) << typed;
}

TEST_F (Parameters, KeepTheirValueForOneThatIsNoNumberAndLimitOneOutsideTheirRange)
{
    // The mix is moved off its default of 100, so falling back to the default would show in the
    // state.
    configure (processor, allOn + Settings { { Slot::oversample, "4x" }, { Slot::bypass, "on" }, { Slot::mix, "40" } });
    const auto before = stateOf (processor);

    for (auto* parameter : processor.parameterList)
        for (const auto sent : { NAN, INFINITY, -INFINITY })
        {
            parameter->setValue (sent);
            parameter->setValueNotifyingHost (sent);
        }

    // Infinities are ignored like NAN, not limited to an end of the range. This is checked before
    // the finite values below, which do change the parameters.
    EXPECT_EQ (stateOf (processor), before);

    for (auto* parameter : processor.parameterList)
        for (const auto& [sent, kept] : { std::pair { 7.0f, 1.0f }, { -3.0f, 0.0f }, { 1.0e30f, 1.0f } })
        {
            parameter->setValue (sent);
            EXPECT_EQ (parameter->getValue(), kept) << parameter->getName (32) << " set to " << sent;
        }
}

TEST_F (Parameters, ShowAValueFarOutsideTheirRangeAsItsEndAndOneThatIsNoNumberAsTheValueKept)
{
    // The first four land strictly inside their ranges, so the text of the value kept differs from
    // that of either end.
    configure (processor, { { Slot::thresh, "-33" },
                            { Slot::saturation, "60" },
                            { Slot::mix, "40" },
                            { Slot::oversample, "8x" },
                            { Slot::audition, "Filter" },
                            { Slot::lookahead, "on" } });

    for (const auto* parameter : processor.parameterList)
    {
        const auto kept = parameter->getCurrentValueAsText();
        const auto lowest = parameter->getText (0.0f, 32), highest = parameter->getText (1.0f, 32);
        const struct
        {
            float normalised;
            // Refers to one of the three strings above, which outlive the table. Only finite
            // values show an end of the range.
            const juce::String& shown;
        } cases[] { { NAN, kept },     { INFINITY, kept }, { -INFINITY, kept }, { 1.0e30f, highest },
                    { 1.5f, highest }, { -0.5f, lowest },  { -1.0e30f, lowest } };

        for (const auto& [normalised, shown] : cases)
            EXPECT_EQ (parameter->getText (normalised, 32), shown) << parameter->getName (32) << " at " << normalised;
    }
}

TEST_F (Parameters, Typing20kHzReachesTheVeryTopWhichTakesAFilterOut)
{
    // Compared exactly, because a value slightly below 1.0 could still show as 20.0 without being
    // the top.
    for (const auto slot : { Slot::freqHi, Slot::hicut })
        EXPECT_EQ (processor.parameter (slot).getValueForText ("20"), 1.0f);
}

using HostContract = Parameters;

TEST_F (HostContract, OnlyMonoToMonoAndStereoToStereoAreAccepted)
{
    using Set = juce::AudioChannelSet;

    // Of the 16 pairs, two may pass. Equal sets are not enough: disabled to disabled and 5.1 to
    // 5.1 have to be refused.
    for (const auto& input : { Set::disabled(), Set::mono(), Set::stereo(), Set::create5point1() })
        for (const auto& output : { Set::disabled(), Set::mono(), Set::stereo(), Set::create5point1() })
            EXPECT_EQ (processor.isBusesLayoutSupported ({ { input }, { output } }),
                       input == output && (input == Set::mono() || input == Set::stereo()));

    // An empty list means that there is no bus at all, which is a different layout from a bus that
    // is disabled.
    EXPECT_FALSE (processor.isBusesLayoutSupported ({ {}, { Set::stereo() } }));
    EXPECT_FALSE (processor.isBusesLayoutSupported ({ { Set::stereo() }, {} }));
}
