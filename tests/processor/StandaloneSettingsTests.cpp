/*
 * Holds the reading and writing of the application's settings to literal texts, to files that
 * juce::PropertiesFile writes itself and to a real file in a scratch home. Text built by the
 * helpers goes through read() into a juce::StringPairArray and, in the round trips, back through
 * write(), where the result must match byte for byte. Input that cannot be read as a whole must
 * give no entries, while a single bad value loses its own entry or is corrected. The last test
 * drives StandaloneSettings over such a file and depends on the order of change, destruction and
 * reading again.
 */
#include "processor/StandaloneSettings.h"
#include "processor/StandaloneSettingsFile.h"
#include "processor/ZibiloAudioProcessor.h"
#include "support/ScratchHome.h"
#include "support/StateBytes.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

using namespace std::string_literals;

namespace
{
// Written by the application of the previous release on its first close, with no device chosen.
const std::string firstClose = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n"
                               "  <VALUE name=\"filterState\" val=\"STATE\"/>\r\n"
                               "  <VALUE name=\"windowX\" val=\"400\"/>\r\n"
                               "  <VALUE name=\"windowY\" val=\"82\"/>\r\n"
                               "  <VALUE name=\"audioSetup\" val=\"\"/>\r\n"
                               "  <VALUE name=\"shouldMuteInput\" val=\"1\"/>\r\n"
                               "</PROPERTIES>\r\n";

// A juce::MemoryBlock in JUCE's own base64 form: the number of bytes, a dot, then characters of
// six bits each. It holds no quote, '<' or '&', so it can stand in an attribute without escaping.
const std::string stateText =
    "480.VMjLgbc....O+fWarAhckI2bo8la8HRLt.iHfTlai8FYo41Y8HRUTYTK3HxO9.BOZklXow1af.kbuMVYyMWZtcVOh.iK1XiM1XiM1fiM0LCM3fSL1HBHK4VYk0iHv3RMh.RRtQWYtMWZzkWOh.iKzPCMzPCMzPyM2TSM3DyL1HBHBkGbgM2b8HBLt.iHfXjbkEWck41X4wza8HBLtTyL2HCMyPCN0PSMvbCMzXiHfXjbkEWck41X4gTZ8HBLtbiM3XiLwjiLwTyL4LCL1XiHf7TczAWcz0iHv3xLyLyLyLyLzLiL1bCMz.CNh.xTzUlbk8FSo41Z8HRLt.iHfLEckIWYu0zajUVOh.iKvHBHQUWXrkFc40iHv3BLh.RP0QVZzk1at0iHv3BLh.BRoMVcz0iHw3BLh.xTgQWcxEFco8la8HBLt.iHfzTZ30iHw3BLh.RPzQWXisVOh.iKwPyMyTSNzLCL2fSN4PyM0HBHRUFakE1bk0iHv3RL0DCLzfyLvHiM0.CM0DyMh.BSu81ZggVYgQVOh.iKvHBHMUFckIWOhDiKvHBHFkFazUlbSEFc0IWXzk1a8HBLt.iHf.kbkMWYzAUXzgVOhHBHVUlbyk1at4Tcs0iHw3RLtXiHu3C.";

// Written by the same application after a device and a sample rate were chosen in its audio settings.
const std::string chosenDevice = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n"
                                 "  <VALUE name=\"filterState\" val=\""
                                 + stateText
                                 + "\"/>\r\n"
                                   "  <VALUE name=\"windowX\" val=\"400\"/>\r\n"
                                   "  <VALUE name=\"windowY\" val=\"82\"/>\r\n"
                                   "  <VALUE name=\"audioSetup\">\r\n"
                                   "    <DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"Silent device\" "
                                   "audioInputDeviceName=\"Silent device\"\r\n"
                                   "                 audioDeviceRate=\"48000.0\"/>\r\n"
                                   "  </VALUE>\r\n"
                                   "  <VALUE name=\"shouldMuteInput\" val=\"1\"/>\r\n"
                                   "</PROPERTIES>\r\n";

// As juce::AudioDeviceManager::createStateXml() gives a chosen device.
const juce::String deviceSetup = R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="Discard all samples" )"
                                 R"(audioInputDeviceName="Discard all samples" audioDeviceRate="48000.0" )"
                                 R"(audioDeviceBufferSize="512"><MIDIINPUT identifier="hw:1,0,0"/>)"
                                 R"(<MIDIINPUT identifier="Zo&#235; &amp; I"/></DEVICESETUP>)";

// The text passes through juce::String, which holds characters and not raw bytes, so this suits
// the ASCII pieces given to it here but not stray bytes such as "\xfd".
std::string repeated (const std::string& text, int times)
{
    return juce::String::repeatedString (juce::String (text), times).toStdString();
}

// The values go in as they are, without escaping, so that a caller can pass broken markup.
// Indentation and line ends are the caller's too, which matters where the result is compared with
// a written file byte for byte.
std::string propertiesFile (const std::string& values)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n" + values + "</PROPERTIES>\r\n";
}

// The fallback "(none)" tells an entry that was left out from one that is there with an empty
// value.
juce::String value (const std::string& file, const char* key)
{
    return StandaloneSettingsFile::read (file).getValue (key, "(none)");
}

/** What the application of the previous release writes for the values, through JUCE's own settings file. */
std::string writtenByJuce (const juce::StringPairArray& values)
{
    // juce::PropertiesFile is a timer and a change broadcaster, so JUCE's message manager has to
    // exist before it and outlive it.
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto file = juce::File::createTempFile (".settings");
    juce::PropertiesFile::Options options;
    // A negative delay turns off saving by timer, so nothing is written until save() is called
    // with all values in place.
    options.millisecondsBeforeSaving = -1;

    {
        // The inner scope destroys the properties before the file is read and deleted. Their
        // destructor saves what is still unsaved, which could otherwise bring the file back.
        juce::PropertiesFile properties (file, options);

        // The order of the array is kept, since the caller compares the file with the output of
        // write() for the same array.
        for (int index = 0; index < values.size(); ++index)
            properties.setValue (values.getAllKeys()[index], values.getAllValues()[index]);

        // An EXPECT, because the ASSERT macros return without a value and so do not compile in a
        // function that returns a string.
        EXPECT_TRUE (properties.save());
    }

    const auto bytes = file.loadFileAsString().toStdString();
    file.deleteFile();
    return bytes;
}

std::string withState (const std::string& state)
{
    // Works on a copy, so the template stays as it is. The search is case sensitive and passes
    // over "filterState" to the placeholder, whose five characters are replaced. The state is not
    // escaped.
    auto file = firstClose;
    file.replace (file.find ("STATE"), 5, state);
    return file;
}
} // namespace

TEST (StandaloneSettingsFile, ReadsWhatTheApplicationWroteAndWritesItByteForByte)
{
    const auto written = withState (stateText);
    const auto values = StandaloneSettingsFile::read (written);

    // The order counts: juce::StringArray compares by position, and the file can be written back
    // unchanged only if its entries keep their places.
    EXPECT_EQ (values.getAllKeys(),
               juce::StringArray ({ "filterState", "windowX", "windowY", "audioSetup", "shouldMuteInput" }));
    EXPECT_EQ (values["windowY"], "82");
    // A missing key would give an empty string here as well. It is the list of keys above that
    // shows the entry to be present.
    EXPECT_EQ (values["audioSetup"], "");

    const auto withDevice = StandaloneSettingsFile::read (chosenDevice);
    // The nested element comes back as text on one line: the line break and the indentation
    // between its attributes shrink to one space.
    EXPECT_EQ (withDevice["audioSetup"], R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="Silent device" )"
                                         R"(audioInputDeviceName="Silent device" audioDeviceRate="48000.0"/>)");

    // For the chosen device, write() has to bring back the wrapped line as well. Its second line
    // starts with 17 spaces, under the first attribute: 4 of indentation and 13 for "<DEVICESETUP
    // ".
    for (const auto& file : { written, chosenDevice })
        EXPECT_EQ (StandaloneSettingsFile::write (StandaloneSettingsFile::read (file)), file);

    // The state is the plug-in's own, with its settings of that close.
    juce::MemoryBlock state;
    ASSERT_TRUE (state.fromBase64Encoding (values["filterState"]));
    // Declared before the processor, so that it is destroyed after it.
    const juce::ScopedJuceInitialiser_GUI juce;
    ZibiloAudioProcessor processor;
    restore (processor, state);
    EXPECT_EQ (stateOf (processor), state);
}

TEST (StandaloneSettingsFile, KeepsAnAudioSetUpAsAnElementAsJuceDoes)
{
    // Covers both ways a value is stored: one that is an XML element becomes a child of its VALUE,
    // and the others become a "val" attribute, with the quotes, '<' and '&' of the path escaped.
    juce::StringPairArray values;
    values.set ("audioSetup", deviceSetup);
    values.set ("lastStateFile", juce::CharPointer_UTF8 ("/home/a/Zo\xc3\xab <1> & \"2\".preset"));
    values.set ("windowX", "-12");

    // The expected bytes come from JUCE at run time and not from a literal, so the comparison
    // holds for the JUCE that the tests are built with.
    const auto written = writtenByJuce (values);
    EXPECT_EQ (StandaloneSettingsFile::write (values), written);
    EXPECT_EQ (StandaloneSettingsFile::read (written), values);

    // As JUCE's parser reads it for the audio device manager.
    const auto setup = juce::parseXML (StandaloneSettingsFile::read (written)["audioSetup"]);
    ASSERT_NE (setup, nullptr);
    // The second MIDIINPUT is the one with references in its identifier. The text that read()
    // returns must still be escaped once, because this second parse resolves "&#235;" and "&amp;".
    EXPECT_EQ (setup->getChildByName ("MIDIINPUT")->getNextElement()->getStringAttribute ("identifier"),
               juce::String (juce::CharPointer_UTF8 ("Zo\xc3\xab & I")));
}

// The result must be empty, not partial: several of these texts hold a proper windowX of 400
// before the fault, and it is dropped too. The s suffix keeps the NUL bytes of a literal. The one
// that begins with PROP is split before "400", since those digits would otherwise belong to the
// escape \x03.
TEST (StandaloneSettingsFile, ThatIsHostileGivesTheDefaults)
{
    const std::string stray = "\xfd\xfd";
    // 100,000 open elements at once, enough to exhaust the stack of a reader that calls itself for
    // each level without a limit.
    const std::string nested = repeated ("<a>", 100'000) + repeated ("</a>", 100'000);

    // Each of these took JUCE's parser past the end of the text, into a negative memcpy or into a loop without end.
    for (const auto& file :
         { propertiesFile ("  <VALUE name=\"windowX\" val=\"&" + stray),
           "<!DOCTYPE P [<!ENTITY e \"\">]>" + propertiesFile ("<VALUE name=\"windowX\" val=\"&e;\"/>"),
           "<!DOCTYPE$\xa0P><PROPERTIES x=\"&;"s,
           propertiesFile ("  <VALUE name=\"windowX\" val=\"400\"/>\r\n  <VALUE name=\"a\">" + nested + "</VALUE>\r\n"),
           propertiesFile ("  <VALUE name=\"windowX\" val=\"400\"/>\r\n"
                           + repeated ("  <VALUE name=\"a\" val=\"b\"/>\r\n", 5000)),
           propertiesFile ("  <VALUE name=\"windowX\" val=\"400\"/>\r\n  <VALUE name=\"a\" val=\""
                           + std::string (StandaloneSettingsFile::longestFile, 'x') + "\"/>\r\n"),
           propertiesFile ("  <VALUE name=\"windowX\" val=\"400\"/>\r\n  <VALUE"),
           "PROP\x01\0\0\0\x07windowX\0\x03"
           "400\0"s,
           "<OTHER><VALUE name=\"windowX\" val=\"400\"/></OTHER>"s })
        EXPECT_EQ (StandaloneSettingsFile::read (file).size(), 0) << file.substr (0, 80);
}

TEST (StandaloneSettingsFile, LeavesOutEachValueThatJuceWouldReadUnsafely)
{
    // The size before the dot must fit the characters after it. Four bytes are 32 bits and take
    // six characters of six bits: "VMjLg" has five and "VMjLgbc" seven, so both are left out,
    // while "VMjL.A" has six and stays, the dot being one of the characters. A size of zero is
    // left out as well. Whole numbers are not left out but brought into the range of plus or minus
    // 2147483647, with 0 for text that is no number.
    const struct
    {
        std::string file;
        const char* key;
        // What value() should give: "(none)" for an entry left out, otherwise the text as
        // corrected by the reader.
        juce::String expected;
    } cases[] {
        // A state whose size lies: JUCE would allocate what the text says and read past the characters.
        { withState ("2000000000.VMjLgbc...."), "filterState", "(none)" },
        { withState ("-1.VMjLgbc...."), "filterState", "(none)" },
        { withState ("48.VMjLgbc...."), "filterState", "(none)" },
        { withState ("4.VMjLg"), "filterState", "(none)" },
        { withState ("4.VMjLgbc"), "filterState", "(none)" },
        { withState ("4.VMjL.A"), "filterState", "4.VMjL.A" },
        { withState ("4.VM*Lg"), "filterState", "(none)" },
        { withState ("0."), "filterState", "(none)" },
        // The other values of such a file are kept.
        { withState ("2000000000.VMjLgbc...."), "windowX", "400" },
        // The audio set-up is read by JUCE's parser again: only an element that JUCE wrote back gets there.
        { propertiesFile (R"(<VALUE name="audioSetup" val="&lt;DEVICESETUP a='1'/&gt;"/>)"), "audioSetup",
          R"(<DEVICESETUP a="1"/>)" },
        { propertiesFile (R"(<VALUE name="audioSetup" val="&lt;DEVICESETUP a=&quot;&amp;x;&quot;/&gt;"/>)"),
          "audioSetup", R"(<DEVICESETUP a="&amp;x;"/>)" },
        { propertiesFile (R"(<VALUE name="audioSetup" val="DEVICESETUP"/>)"), "audioSetup", "(none)" },
        // Read as JUCE reads a whole number, within an int.
        { propertiesFile (R"(<VALUE name="windowX" val=" -2147483648"/>)"), "windowX", "-2147483647" },
        { propertiesFile (R"(<VALUE name="windowY" val="99999999999999999999"/>)"), "windowY", "2147483647" },
        { propertiesFile (R"(<VALUE name="shouldMuteInput" val="yes"/>)"), "shouldMuteInput", "0" },
        // A stray byte is the Latin-1 character of its value, and an '&' that begins no reference is itself: the
        // text on which JUCE's parser read past its end is a window position of no number.
        { propertiesFile ("<VALUE name=\"lastStateFile\" val=\"/a/Zo\xeb\"/>"), "lastStateFile",
          juce::String (juce::CharPointer_UTF8 ("/a/Zo\xc3\xab")) },
        { propertiesFile ("<VALUE name=\"windowX\" val=\"&\xfd\xfdmm\xfd\xfd\"/>"), "windowX", "0" },
    };

    for (const auto& [file, key, expected] : cases)
        EXPECT_EQ (value (file, key), expected) << file;
}

TEST (StandaloneSettingsFile, IsReadInTimeThatGrowsWithItsLengthAlone)
{
    // An optimised build takes a fifth of this at most, and a sanitizer's up to twenty times as long.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr auto longestMs = 20'000.0;
#else
    constexpr auto longestMs = 1'000.0;
#endif
    // Adds whole fillings while the text and its end still fit into longestFile. A file over that
    // length is refused, and timing it would say nothing about the parsing.
    const auto filled = [] (std::string text, const std::string& filling, const std::string& end)
    {
        while (text.size() + filling.size() + end.size() <= StandaloneSettingsFile::longestFile)
            text += filling;

        return text + end;
    };

    // The names a0 to a254 all differ, so a check for duplicates finds none and has to look at
    // every earlier name. One by one that is 255 * 254 / 2 = 32,385 comparisons for an element.
    std::string attributes;

    for (auto i = 0; i < 255; ++i)
        attributes += " a" + std::to_string (i) + "=''";

    // Each text repeats one construct up to the limit: elements full of attributes, entries of the
    // same name, references that become four bytes of UTF-8, escapes in an audio set-up, and the
    // characters of a state.
    const std::string files[] {
        filled ("<PROPERTIES><VALUE name='a'><x>", "<x" + attributes + "/>", "</x></VALUE></PROPERTIES>"),
        filled ("<PROPERTIES>", "<VALUE name='a' val='b'/>", "</PROPERTIES>"),
        filled ("<PROPERTIES><VALUE name='a' val='", "&#x10FFFF;", "'/></PROPERTIES>"),
        filled ("<PROPERTIES><VALUE name='audioSetup'><x a='", "&lt;", "'/></VALUE></PROPERTIES>"),
        filled ("<PROPERTIES><VALUE name='filterState' val='1048585.", "A", "'/></PROPERTIES>"),
    };

    for (const auto& file : files)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        // Whether the text is accepted does not matter here, only how long the answer takes.
        std::ignore = StandaloneSettingsFile::read (file);

        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, longestMs) << file.substr (0, 60);
    }
}

TEST (StandaloneSettings, StartFromAHostileFileWithTheDefaultsAndReplaceItOnTheFirstChange)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto file = StandaloneSettings::getDefaultFile();
    // An ASSERT, because the next steps create and overwrite this file: were the default path
    // outside the scratch home, the test has to stop before it touches the user's own settings.
    ASSERT_EQ (file.getFullPathName().toStdString(), (ScratchHome::path() / ".config/Zibilo.settings").string());
    // Makes the missing parent directories as well, which the scratch home may not have yet.
    ASSERT_TRUE (file.create().wasOk());
    const std::string hostile = "<!DOCTYPE$\xa0P><PROPERTIES x=\"&;";
    ASSERT_TRUE (file.replaceWithData (hostile.data(), hostile.size()));

    {
        StandaloneSettings settings (file);
        EXPECT_EQ (settings.getAllProperties().size(), 0);
        EXPECT_EQ (settings.getXmlValue ("audioSetup"), nullptr);

        settings.setValue ("windowX", 400);
        // setValue() must not write by itself, so the old text is still there. The message is what
        // a failure would mean.
        EXPECT_TRUE (file.loadFileAsString().startsWith ("<!DOCTYPE")) << "written at once";
    }

    // The end of the scope above destroyed the settings, and that wrote the file. Nothing of the
    // old text may remain around the one value.
    EXPECT_EQ (file.loadFileAsString().toStdString(), propertiesFile ("  <VALUE name=\"windowX\" val=\"400\"/>\r\n"));
    // A second object reads the file afresh, so the value comes from the disk and not from memory.
    EXPECT_EQ (StandaloneSettings (file).getIntValue ("windowX"), 400);
}
