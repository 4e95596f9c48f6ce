/*
 * Runs the plug-in in a window of its own. initialise() opens the window on the settings, a
 * request to quit stores the plug-in's state in them through the window, and shutdown() closes the
 * window and writes the file.
 */
#include "standalone/StandaloneApp.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
// How long a quit waits for a modal window to close before it asks again.
constexpr int millisecondsBetweenQuitRequests = 100;
} // namespace

StandaloneApp::StandaloneApp() : settings (StandaloneSettings::getDefaultFile()) {}

StandaloneApp::~StandaloneApp() = default;

const juce::String StandaloneApp::getApplicationName()
{
    return juce::CharPointer_UTF8 (JucePlugin_Name);
}

const juce::String StandaloneApp::getApplicationVersion()
{
    return JucePlugin_VersionString;
}

void StandaloneApp::initialise (const juce::String&)
{
    const auto background =
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);

    // The window reads and writes the settings but does not own them: they are written last, in shutdown().
    window = std::make_unique<juce::StandaloneFilterWindow> (getApplicationName(), background, &settings, false);
    window->setVisible (true);
}

void StandaloneApp::shutdown()
{
    // Closed first, so that whatever the window still stores is in the settings when they are
    // saved.
    window = nullptr;
    settings.saveIfNeeded();
}

void StandaloneApp::systemRequestedQuit()
{
    if (window != nullptr)
        window->pluginHolder->savePluginState();

    // True if anything modal was open. It closes only once the message loop runs again, so this
    // returns and asks anew: the first request dismisses a dialog, the next finds none and quits.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (millisecondsBetweenQuitRequests,
                                     []
                                     {
                                         // Looked up afresh, since the application may be gone
                                         // when the timer fires.
                                         if (auto* app = juce::JUCEApplicationBase::getInstance())
                                             app->systemRequestedQuit();
                                     });
    }
    else
    {
        quit();
    }
}

juce::JUCEApplicationBase* juce_CreateApplication();

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new StandaloneApp();
}
