/*
 * Loads the settings once, on construction, and writes the whole set back through saveIfNeeded(),
 * which the timer and the destructor both call.
 */
#include "processor/StandaloneSettings.h"

#include "processor/ReplaceFile.h"
#include "processor/SmallFile.h"
#include "processor/StandaloneSettingsFile.h"

StandaloneSettings::StandaloneSettings (const juce::File& fileToUse) : file (fileToUse)
{
    const auto [kind, read] = SmallFile::read (file, StandaloneSettingsFile::longestFile);

    // Filling the array directly bypasses propertyChanged(), so loading neither marks a change nor
    // starts the timer.
    if (kind == SmallFile::Kind::regular)
        getAllProperties().addArray (StandaloneSettingsFile::read (read.contents));
}

StandaloneSettings::~StandaloneSettings()
{
    saveIfNeeded();
}

juce::File StandaloneSettings::getDefaultFile()
{
    // Where juce::PropertiesFile keeps an application's settings, so that those of earlier builds are found.
#if JUCE_LINUX || JUCE_BSD
    const auto folder = juce::File ("~/.config");
#elif JUCE_MAC
    const auto folder = juce::File ("~/Library/Application Support");
#else
    const auto folder =
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile (JucePlugin_Name);
#endif

    return folder.getChildFile (JucePlugin_Name ".settings");
}

bool StandaloneSettings::saveIfNeeded()
{
    const juce::ScopedLock valuesLock (getLock());
    // The timer would otherwise repeat. After a failed write needsWriting stays set, but nothing
    // retries until the next change, call or destruction.
    stopTimer();

    if (! needsWriting)
        return true;

    if (! file.getParentDirectory().createDirectory()
        || ! replaceFile (file, StandaloneSettingsFile::write (getAllProperties())))
        return false;

    needsWriting = false;
    return true;
}

void StandaloneSettings::propertyChanged()
{
    needsWriting = true;
    // Starting a running timer restarts its countdown: changes at 0 s and 2 s give one write, at
    // about 5 s.
    startTimer (millisecondsBeforeSaving);
}

void StandaloneSettings::timerCallback()
{
    saveIfNeeded();
}
