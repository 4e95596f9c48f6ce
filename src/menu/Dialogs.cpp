#include "menu/Dialogs.h"

namespace
{
/** Where the desktop has no chooser, JUCE shows its own. That one comes with nothing ready for typing, and with button
    colours that our look and feel makes illegible.
*/
void makeUsable (juce::Component& partOfChooser)
{
    if (dynamic_cast<juce::TextButton*> (&partOfChooser) != nullptr)
    {
        partOfChooser.setColour (juce::TextEditor::highlightColourId, Palette::goldColour);
        partOfChooser.setColour (juce::TextEditor::backgroundColourId, Palette::darkerColour);
    }

    if (auto* nameBox = dynamic_cast<juce::TextEditor*> (&partOfChooser); nameBox != nullptr && ! nameBox->isReadOnly())
        nameBox->setExplicitFocusOrder (1);

    for (auto* child : partOfChooser.getChildren())
        makeUsable (*child);
}
} // namespace

Dialogs::Dialogs (juce::Component& parentToUse, CustomLookAndFeel& lookToUse) : parent (parentToUse), look (lookToUse)
{}

Dialogs::~Dialogs()
{
    if (auto* warning = findWarningOf (ownChooser))
        warning->exitModalState (0);

    chooser.reset();

    if (inputBlocker.isCurrentlyModal (false))
        inputBlocker.exitModalState (0);
}

/** JUCE's own chooser warns of overwriting in an alert of its own, which would outlive it. The chooser takes input only
    while it is in front, so that alert lies right above it. Whatever lies further up belongs to others: the modal
    windows of the other instances in this process.
*/
juce::Component* Dialogs::findWarningOf (const juce::Component* chooserBox)
{
    // Counted from the front.
    for (auto index = 1; chooserBox != nullptr && index < juce::Component::getNumCurrentlyModalComponents(); ++index)
        if (juce::Component::getCurrentlyModalComponent (index) == chooserBox)
            return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent (index - 1));

    return nullptr;
}

void Dialogs::tell (const juce::String& title, const juce::String& message)
{
    showAlert (title, message, { "OK" }, [] {});
}

void Dialogs::ask (const juce::String& title, const juce::String& message, const juce::String& yes,
                   std::function<void()> onYes)
{
    showAlert (title, message, { yes, "Cancel" }, std::move (onYes));
}

void Dialogs::showAlert (const juce::String& title, const juce::String& message, const juce::StringArray& buttons,
                         std::function<void()> onFirstButton)
{
    // An alert lays itself out in the default look and feel, which may have gone with another instance's editor.
    juce::LookAndFeel::setDefaultLookAndFeel (&look);

    alert.reset (look.createAlertWindow (title, message, buttons[0], buttons[1], {}, juce::MessageBoxIconType::NoIcon,
                                         buttons.size(), &parent));
    alert->setAlwaysOnTop (true);

    const auto onClose = [this, shown = juce::Component::SafePointer (alert.get()), onFirstButton] (int result)
    {
        if (shown == nullptr)
            return;

        alert.reset();

        if (result == 1)
            onFirstButton();
    };

    alert->enterModalState (true, juce::ModalCallbackFunction::create (onClose));
}

void Dialogs::chooseFile (const juce::String& title, const juce::File& folder, const juce::String& pattern, int flags,
                          std::function<void (const juce::File&)> onChosen)
{
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    parent.addAndMakeVisible (inputBlocker);
    inputBlocker.enterModalState (false);

    const auto onClose = [this, onChosen] (const juce::FileChooser& closed)
    {
        inputBlocker.exitModalState (0);

        if (const auto file = closed.getResult(); file != juce::File())
            onChosen (file);
    };

    // To start a Linux desktop's chooser in a folder, JUCE makes that the working folder of the whole host.
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();

    chooser = std::make_unique<juce::FileChooser> (title, folder, pattern);
    chooser->launchAsync (flags | juce::FileBrowserComponent::canSelectFiles, onClose);

    workingFolder.setAsCurrentWorkingDirectory();

    ownChooser = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());

    if (ownChooser != nullptr)
    {
        ownChooser->setWantsKeyboardFocus (false);
        makeUsable (*ownChooser);
    }
}
