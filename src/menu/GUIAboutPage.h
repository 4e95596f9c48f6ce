#pragma once

#include "menu/BlankButton.h"
#include "menu/GUIAboutPageUpdateBox.h"
#include "menu/RegWindow.h"
#include "processor/BackgroundTasks.h"

/** The About window: the version, the update server's news, the update switch and the support link. Opening it runs an
    update check, whatever the switch says. Message thread only.
*/
class GUIAboutPage final : public RegWindow
{
public:
    static constexpr auto title = "About Zibilo";

    /** The check runs among the given tasks, so that closing the window never waits for it. */
    GUIAboutPage (std::shared_ptr<CustomLookAndFeel>, BackgroundTasks&);

private:
    void paint (juce::Graphics&) override;

    /** Only the strip at the top drags the window. */
    void mouseDown (const juce::MouseEvent&) override {}

    void startUpdateCheck (BackgroundTasks&);
    void centreUnderPointer();

    /** Not from juce::ImageCache, whose timer would still be running when a Linux host unloads the plug-in. */
    const juce::Image picture;

    juce::Label versionLabel;
    GUIAboutPageUpdateBox updateBox { *customLookAndFeel };
    juce::ToggleButton checkForUpdatesToggle { "Check for updates" };
    BlankButton supportArea;
};
