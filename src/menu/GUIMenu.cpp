/*
 * Each showing of the component builds the menu anew, so Undo, Redo and the preset items reflect
 * that moment. A chosen item's lambda then works on the editor, its processor or this object.
 * About opens a modal page; the overlay's flag is set before that page is made and cleared after
 * it is deleted.
 */
#include "menu/GUIMenu.h"

#include "editor/ShowMenu.h"
#include "editor/ZibiloAudioProcessorEditor.h"
#include "menu/Links.h"

GUIMenu::GUIMenu (ZibiloAudioProcessorEditor& owner)
    : editor (owner), dialogs (editor, *editor.customLookAndFeel), presets (editor.processor, dialogs)
{
    // Clicks on the veil fall through to the editor.
    setInterceptsMouseClicks (false, true);
}

void GUIMenu::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.4f));
}

void GUIMenu::visibilityChanged()
{
    // Hiding lands here too and must not open the menu again.
    if (isVisible())
        showMenu (build(), editor.menuButton, [this] { setVisible (false); });
}

juce::PopupMenu GUIMenu::build()
{
    auto& history = editor.processor.undoHistory;
    juce::PopupMenu menu;

    menu.addItem ("Undo", history.canUndo(), false, [&history] { history.undo(); });
    menu.addItem ("Redo", history.canRedo(), false, [&history] { history.redo(); });
    menu.addSeparator();
    presets.addItemsTo (menu);
    menu.addSeparator();
    menu.addSubMenu ("GUI Scale", buildScaleMenu());
    menu.addSeparator();
    menu.addItem (updateAvailable ? "* New Update Available" : GUIAboutPage::title, [this] { showAbout(); });
    menu.addItem ("Support", openSupportPage);
    return menu;
}

juce::PopupMenu GUIMenu::buildScaleMenu()
{
    // The percentages are of the "100%" size, not of the design size.
    constexpr std::pair<const char*, float> scales[] {
        { "80%", 0.416f }, { "100%", 0.52f }, { "125%", 0.65f }, { "150%", 0.78f }
    };

    juce::PopupMenu menu;

    // Each item copies its factor, because it is chosen after this loop has ended.
    for (const auto& [name, factor] : scales)
        menu.addItem (name, [this, scale = factor] { editor.setGuiScale (scale); });

    return menu;
}

void GUIMenu::showAbout()
{
    editor.bypassOverlay.setAboutOpen (true);
    aboutPage = std::make_unique<GUIAboutPage> (editor.customLookAndFeel, editor.processor.backgroundTasks);

    // Runs once the modal state has ended, when the page may already be gone or replaced. A live
    // page proves that its owner, this object, lives too.
    const auto onClose = [this, shown = SafePointer (aboutPage.get())] (int)
    {
        if (shown != nullptr)
            closeAbout();
    };

    aboutPage->enterModalState (true, juce::ModalCallbackFunction::create (onClose));
}

void GUIMenu::closeAbout()
{
    aboutPage.reset();
    editor.bypassOverlay.setAboutOpen (false);
}
