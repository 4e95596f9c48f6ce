#pragma once

#include "menu/GUIAboutPage.h"
#include "menu/Presets.h"

/** The main menu. As a component it is the veil over the editor: making it visible opens the menu, and it hides itself
    when the menu closes. It owns every window that the menu opens. Message thread only.
*/
class GUIMenu final : public juce::Component
{
public:
    explicit GUIMenu (ZibiloAudioProcessorEditor&);

    /** The items as things stand now. They must not be used once this object is gone. */
    juce::PopupMenu build();

    /** Changes the About item's text. */
    bool updateAvailable = false;

private:
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;

    juce::PopupMenu buildScaleMenu();
    void showAbout();
    void closeAbout();

    ZibiloAudioProcessorEditor& editor;
    Dialogs dialogs;
    Presets presets;
    std::unique_ptr<GUIAboutPage> aboutPage;
};
