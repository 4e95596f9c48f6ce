#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>

/** The standalone application's settings file (the audio set-up, the window's place, the last state), read and
    written in the form that juce::PropertiesFile gives it, without JUCE's XML parser ever seeing the file. Any thread.

    The file is read by our own XmlReader, and each value comes out as a text that JUCE's readers take safely by
    construction: an element (the audio set-up) as JUCE's writer writes the tree that we built, the last state
    re-encoded from bytes whose number was checked against the text, a whole number within an int. A file that cannot
    be read gives no values, so the application starts from its defaults; a value that cannot be read is left out.
*/
struct StandaloneSettingsFile
{
    StandaloneSettingsFile() = delete;

    /** The values in the order of the file; a name given twice keeps its first place and its last value. */
    static juce::StringPairArray read (std::string_view bytes);

    /** The file for those values, byte for byte as juce::PropertiesFile writes it. */
    static std::string write (const juce::StringPairArray& values);

    /** Longer files are not read. The largest state that the plug-in reads takes 1.4 MB in base64. */
    static constexpr std::size_t longestFile = 2 << 20;
};
