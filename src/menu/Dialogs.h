#pragma once

#include "editor/CustomLookAndFeel.h"

/** Alerts and file choosers, one at a time. They are modal to the user but run no loop of their own: each call returns
   at once. Destroying this closes whatever it has opened, and no answer is then delivered; what others have opened
   stays. Message thread only.
*/
class Dialogs
{
public:
    /** The parent is a component of the window that the dialogs belong to. */
    Dialogs (juce::Component& parent, CustomLookAndFeel&);
    ~Dialogs();

    void tell (const juce::String& title, const juce::String& message);
    void ask (const juce::String& title, const juce::String& message, const juce::String& yes,
              std::function<void()> onYes);

    /** The flags are juce::FileBrowserComponent's. Nothing is delivered if the user cancels. */
    void chooseFile (const juce::String& title, const juce::File& folder, const juce::String& pattern, int flags,
                     std::function<void (const juce::File&)> onChosen);

private:
    void showAlert (const juce::String& title, const juce::String& message, const juce::StringArray& buttons,
                    std::function<void()> onFirstButton);
    static juce::Component* findWarningOf (const juce::Component* chooserBox);

    juce::Component& parent;
    CustomLookAndFeel& look;

    std::unique_ptr<juce::AlertWindow> alert;
    std::unique_ptr<juce::FileChooser> chooser;

    /** JUCE's own, where the desktop has no chooser of its own. */
    juce::Component::SafePointer<juce::Component> ownChooser;

    /** Modal while a chooser is open. A Linux desktop's chooser is another program, which blocks nothing by itself. */
    juce::Component inputBlocker;
};
