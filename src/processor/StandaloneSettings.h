#pragma once

#include <juce_events/juce_events.h>

/** The standalone application's settings, kept in a file as juce::PropertiesFile keeps them, and read from it by
    StandaloneSettingsFile, so that a damaged or hostile file starts the application from its defaults. The message
    thread only.

    A change is written a few seconds later, as JUCE's own settings do, so that a drag of the window writes once;
    whatever is still unwritten is written when the settings go.
*/
class StandaloneSettings : public juce::PropertySet, private juce::Timer
{
public:
    explicit StandaloneSettings (const juce::File& fileToUse);
    ~StandaloneSettings() override;

    /** Where the application keeps them, in the user's settings folder. */
    static juce::File getDefaultFile();

    /** Writes what has changed since the last writing, if anything has. Returns false if the file could not be
        written.
    */
    bool saveIfNeeded();

private:
    void propertyChanged() override;
    void timerCallback() override;

    static constexpr int millisecondsBeforeSaving = 3000;

    const juce::File file;
    bool needsWriting = false;

    JUCE_DECLARE_NON_COPYABLE (StandaloneSettings)
};
