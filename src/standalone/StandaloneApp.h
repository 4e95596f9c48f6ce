#pragma once

#include "processor/StandaloneSettings.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace juce
{
class StandaloneFilterWindow;
}

/** The standalone application: JUCE's window around the plug-in, with its audio and MIDI settings, kept in a file that
    our own reader reads. Created by JUCE's start-up code; the message thread only.

    It is JUCE's standalone application but for the settings, which JUCE would read with its XML parser and its base64
    decoder, neither of them safe with a damaged file.
*/
class StandaloneApp : public juce::JUCEApplication
{
public:
    StandaloneApp();
    ~StandaloneApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    StandaloneSettings settings;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
};
