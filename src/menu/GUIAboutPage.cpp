/*
 * Builds a window of fixed size with its parts at fixed pixel positions: child components show the
 * changing texts and take the clicks, while paint() draws the picture, the credits and the support
 * address. The constructor fills and places the children, centres the window on the display under
 * the pointer and starts the update check last. The check's result travels through a promise to
 * the update box, which polls for it.
 */
#include "menu/GUIAboutPage.h"

#include "editor/Layout.h"
#include "menu/Links.h"
#include "processor/Enums.h"
#include "processor/Version.h"

#include <Resources.h>

namespace
{
constexpr auto windowWidth = 563;
constexpr auto windowHeight = 570;
} // namespace

GUIAboutPage::GUIAboutPage (std::shared_ptr<CustomLookAndFeel> look, BackgroundTasks& tasks)
    : RegWindow (std::move (look), title),
      picture (juce::ImageFileFormat::loadFrom (Resources::about_png, Resources::about_pngSize))
{
    versionLabel.setText (juce::String ("Version: ") + currentVersion, juce::dontSendNotification);
    // The constructor's own pointer was given away with std::move above, so the look is reached
    // through customLookAndFeel from here on.
    versionLabel.setFont (customLookAndFeel->regularFont.withHeight (20.0f));
    versionLabel.setJustificationType (juce::Justification::centred);

    checkForUpdatesToggle.setToggleState (Enums::isUpdateCheckOn(), juce::dontSendNotification);
    // The click flips what is stored, which another instance or a hand edit may have changed since the window opened,
    // and the switch then shows that rather than its own flip.
    checkForUpdatesToggle.onClick = [this]
    {
        Enums::setSetting (Enums::checkForUpdates, Enums::isUpdateCheckOn() ? "0" : "1");
        checkForUpdatesToggle.setToggleState (Enums::isUpdateCheckOn(), juce::dontSendNotification);
    };
    supportArea.onClick = openSupportPage;

    versionLabel.setBounds (222, 155, 119, 22);
    updateBox.setBounds (34, 295, 495, 167);
    checkForUpdatesToggle.setBounds (210, 479, 176, 20);
    // paint() takes the place of the address and of the texts beside it from these bounds, so the
    // click area and the drawing move together.
    supportArea.setBounds (394, 526, 143, 32);
    addChildren (contentComponent, updateBox, supportArea, checkForUpdatesToggle, versionLabel);

    centreUnderPointer();
    startUpdateCheck (tasks);
}

void GUIAboutPage::centreUnderPointer()
{
    const auto* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForPoint (juce::Desktop::getMousePosition());
    // Without a display the window centres in a rectangle of its own size, which puts it at 0, 0.
    const auto area = display != nullptr ? display->userArea : juce::Rectangle (windowWidth, windowHeight);

    setBounds (area.withSizeKeepingCentre (windowWidth, windowHeight));
}

void GUIAboutPage::startUpdateCheck (BackgroundTasks& tasks)
{
    // A promise can be moved but not copied, so the task captures a shared pointer to it. That
    // also keeps it alive if the window closes before the check ends.
    const auto result = std::make_shared<std::promise<NewestVersionInfo>>();

    // The box gets the future only if the task was launched, or else it would wait for a value
    // that nobody sets. A task that has finished already does no harm, as the value is kept for
    // the future.
    if (tasks.launch ([result] { result->set_value (VersionChecker::getNewestVersion()); }))
        updateBox.showWhenReady (result->get_future());
}

void GUIAboutPage::paint (juce::Graphics& g)
{
    using Justification = juce::Justification;

    const auto width = getWidth();
    const auto support = supportArea.getBounds();
    const auto textFont = customLookAndFeel->regularFont.withHeight (16.0f);

    g.fillAll (Palette::darkColour);
    g.setColour (Palette::darkerColour);
    // The ground behind updateBox, 3 pixels inside it at either side: 37 to 526 against 34 to 529.
    // The two must be moved together.
    g.fillRect (37, 296, width - 74, 166);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageWithin (picture, width / 2 - 46, 48, 92, 60, juce::RectanglePlacement::centred);

    g.setColour (Palette::goldColour);
    g.setFont (textFont.withHeight (38.0f));
    g.drawText (JucePlugin_Name, 0, 115, width, 38, Justification::centred);
    g.setFont (textFont);
    g.drawText ("Need Support?", support.withRightX (support.getX() - 5), Justification::right);

    g.setColour (Palette::lightColour);
    g.drawText ("Built with JUCE.", 40, 220, width, 16, Justification::left);
    g.drawText ("Set in Lato, under the SIL Open Font License.", 40, 240, width, 16, Justification::left);
    // Mirrors the support area's right margin on the left: 563 - 537 = 26.
    g.drawText (juce::String::fromUTF8 ("\xc2\xa9 Veltrano"),
                support.withX (width - support.getRight()).withWidth (width), Justification::left);

    // An address is of no use with its end missing, so it is narrowed before it is cut.
    auto linkFont = textFont;
    linkFont.setUnderline (true);
    g.setFont (linkFont);
    g.drawFittedText (getSupportAddress(), support, Justification::centred, 1);
}
