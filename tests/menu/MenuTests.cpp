/*
 * Plays a user of the editor's pop-up menu and the windows it opens, with clicks and key presses,
 * and checks what is left behind: stored settings, modal components and the addresses handed to
 * the browser. The fixture adds to an open editor the ways to bring up the About window and the
 * overwrite warning. Several tests close the editor while something is still open or pending,
 * deliver the messages and open it again for the next case. An update check starts as the editor
 * or the About window opens, so its cache and setting are put in place before that.
 */
#include "menu/Links.h"
#include "processor/Enums.h"
#include "support/UpdateServer.h"
#include "support/WithEditor.h"

namespace
{
/** Every visible component of a type, at any depth. */
template <typename Type>
std::vector<Type*> findAll (juce::Component& parent)
{
    // Goes depth first: a match comes before the matches inside it, and siblings keep their child
    // order, which tests rely on when they take front() or an index.
    std::vector<Type*> found;

    for (auto* child : parent.getChildren())
    {
        // A non-empty size is what counts here. A component without one is left out, but its
        // children are still searched below.
        if (auto* match = dynamic_cast<Type*> (child); match != nullptr && ! match->getBounds().isEmpty())
            found.push_back (match);

        std::ranges::copy (findAll<Type> (*child), std::back_inserter (found));
    }

    return found;
}

juce::String openedInBrowser()
{
    // A missing file loads as an empty string, so "" means that nothing was opened. Each opening
    // adds a line, so tests compare the whole text or just its end.
    return juce::File ((ScratchHome::path() / "opened").string()).loadFileAsString();
}

struct Menu : WithEditor
{
    GUIAboutPage& openAbout()
    {
        choose ("About Zibilo");
        awaitOnScreen (*modal<GUIAboutPage>());
        return *modal<GUIAboutPage>();
    }

    /** Saves over an existing preset through JUCE's own chooser, which puts up its warning. */
    void warnOfOverwriting()
    {
        const auto existing = Enums::getPresetFolder().getChildFile ("Empty.zblopreset");
        existing.create();

        choose ("Save Preset As...");
        ASSERT_SOON (modal<juce::Component>() != nullptr);
        auto& browser = *findAll<juce::FileBrowserComponent> (*modal<juce::Component>()).front();
        browser.setFileName (existing.getFileName());
        browser.fileDoubleClicked (existing);
        ASSERT_SOON (modal<juce::AlertWindow>() != nullptr);
    }
};
} // namespace

TEST_F (Menu, VeilsTheWindowUntilAnItemIsChosen)
{
    click (on (editor->menuButton));
    ASSERT_TRUE (editor->menu.isVisible());

    // From the bottom: Support, About, GUI Scale, and in that the first.
    for (const auto* name : { "Up", "Up", "Up", "Right", "Return" })
        key (name);

    EXPECT_FALSE (editor->menu.isVisible());
    EXPECT_EQ (editor->getLocalBounds(), juce::Rectangle (307, 435));
    EXPECT_EQ (Enums::getSettings()[Enums::uiScale], "0.42");
}

TEST_F (Menu, OffersUndoAndRedoAsTheHistoryAllows)
{
    const auto offered = [&]
    {
        const auto menu = editor->menu.build();
        juce::StringArray enabled;

        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
            if (const auto& item = items.getItem(); (item.text == "Undo" || item.text == "Redo") && item.isEnabled)
                enabled.add (item.text);

        return enabled.joinIntoString (" ");
    };

    EXPECT_EQ (offered(), "");

    for (const auto* thresholdDb : { "-30", "-40", "-50" })
    {
        configure (processor, { { Slot::thresh, thresholdDb } });
        processor.undoHistory.sliderValueChanged (nullptr);
        awaitRecording();
    }

    // Three entries, undone one by one.
    for (const auto* expected : { "Undo", "Undo Redo", "Undo Redo", "Redo" })
    {
        // After -50 only Undo is offered. The first two undos lead to states with a way both back
        // and forward, the third to the start, where only Redo is left. The fourth finds nothing
        // to undo.
        EXPECT_EQ (offered(), expected);
        processor.undoHistory.undo();
    }
}

TEST_F (Menu, WhateverIsOpenClosesWithTheEditorAndActsOnNothing)
{
    const auto empty = Enums::getPresetFolder().getChildFile ("Empty.zblopreset");
    empty.create();

    // Makes a choice but leaves its result pending. The keys go straight to the modal menu, and
    // the loop below closes the editor before it delivers messages, so the chosen item comes due
    // when the editor is gone. In the main menu, Up reaches Support, the last item.
    const auto chooseWithoutDelivering = [&] (const juce::Component& control)
    {
        click (on (control));
        ASSERT_SOON (modal<juce::Component>() != nullptr) << "the click has not opened a menu";

        for (const auto code : { juce::KeyPress::upKey, juce::KeyPress::returnKey })
            modal<juce::Component>()->keyPressed (juce::KeyPress (code));
    };

    const std::function<void()> openers[] { [&] { click (on (editor->menuButton)); },
                                            [&] { click (on (editor->varionControls.quality)); },
                                            [&] { chooseWithoutDelivering (editor->menuButton); },
                                            [&] { chooseWithoutDelivering (editor->varionControls.quality); },
                                            [&] { choose ("Load Preset..."); },
                                            [&] { warnOfOverwriting(); },
                                            [&] { choose ("Empty"); },
                                            [&] { openAbout(); } };

    for (const auto& open : openers)
    {
        SCOPED_TRACE (&open - openers);
        open();
        closeEditor();
        deliverMessages();

        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
        EXPECT_SOON (juce::Desktop::getInstance().getNumComponents() == 0);
        openEditor();
    }

    EXPECT_EQ (log.numEditedParameters(), 0u);
    EXPECT_EQ (openedInBrowser(), "");
}

TEST_F (Menu, ClosingOneWindowLeavesTheWindowsOfAnotherInstanceOpen)
{
    // Declared before the window, so that the window and its editor are destroyed before the
    // processor they refer to.
    ZibiloAudioProcessor otherProcessor;
    std::optional<EditorWindow> otherWindow (std::in_place, otherProcessor, 600);
    auto& other = static_cast<ZibiloAudioProcessorEditor&> (*otherWindow->editor);

    // Runs the item's action directly, because a click on the other window would be stopped by
    // whatever is modal in this one.
    const auto openOtherAbout = [&]
    {
        const auto items = other.menu.build();

        for (juce::PopupMenu::MenuItemIterator item (items); item.next();)
            if (item.getItem().text == "About Zibilo")
                item.getItem().action();
    };

    // What is open in the other window is opened last and stays in front, as a host's own command could do it.
    const struct
    {
        std::function<void()> openHere, openThere;
    } cases[] { { [&] { choose ("Load Preset..."); }, openOtherAbout },
                { [&] { warnOfOverwriting(); }, openOtherAbout },
                { [] {}, [&] { click (on (other.menuButton)); } } };

    for (const auto& [openHere, openThere] : cases)
    {
        SCOPED_TRACE (&openHere - &cases[0].openHere);
        openHere();
        openThere();

        // A SafePointer turns null when its component is deleted, which shows below whether
        // closing this editor took the other's window along.
        const juce::Component::SafePointer opened (modal<juce::Component>());
        ASSERT_TRUE (other.isParentOf (opened) || dynamic_cast<GUIAboutPage*> (opened.getComponent()) != nullptr);

        closeEditor();
        deliverMessages();
        ASSERT_NE (opened, nullptr);
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 1);

        opened->exitModalState (0);
        ASSERT_SOON (opened == nullptr);
        openEditor();
    }
}

TEST_F (Menu, AnnouncesANewerVersionOnlyWhileTheCheckIsOn)
{
    closeEditor();
    ScratchHome::writeUpdateCache ("1.1.7");
    openEditor();
    ASSERT_SOON (editor->menuButton.isDotVisible());

    click (on (editor->menuButton));
    EXPECT_FALSE (editor->menuButton.isDotVisible());
    key ("Escape");
    choose ("* New Update Available");

    // 1001006 stands for 1.1.6, that is 1 * 1000000 + 1 * 1000 + 6. It must not count as newer,
    // unlike the 1.1.7 above.
    EXPECT_FALSE (VersionChecker::isNewer (1001006));

    // Closing the editor waits for a check, so one that was started would have written the cache.
    closeEditor();
    VersionChecker::getVerCheckFile().deleteFile();
    Enums::setSetting (Enums::checkForUpdates, "0");
    openEditor();
    closeEditor();
    EXPECT_FALSE (VersionChecker::getVerCheckFile().exists());
}

TEST_F (Menu, NoShellSeesALinkOrAFolder)
{
    const auto home = juce::File (ScratchHome::path().string());
    // Holds what a shell would act on: a command substitution, both kinds of quotes, backticks, a
    // semicolon and an ampersand. It has no slash, so it can also name a folder.
    const juce::String trick = "$(touch $HOME.pwned)\"'`id`; &";

    for (const auto* refused : { "file:///etc/passwd", "/bin/ls", "--help", "httpx://a", "" })
        openWebLink (refused);

    openWebLink ("https://a.example/" + trick);
    ASSERT_SOON (openedInBrowser().isNotEmpty());
    // Equality with a single line also proves that none of the refused addresses was opened
    // before.
    EXPECT_EQ (openedInBrowser(), "https://a.example/" + trick + "\n");

    home.getChildFile (trick).createDirectory();
    openFolder (home.getChildFile (trick));
    EXPECT_SOON (openedInBrowser().endsWith (home.getChildFile (trick).getFullPathName() + "\n"));

    choose ("Support");
    EXPECT_SOON (openedInBrowser().endsWith ("http://" + getWebHost() + "/support\n"));
}

using About = Menu;

TEST_F (About, ShowsTheServersNewsAndOpensOnlyItsWebLinks)
{
    // The first line is the version, the next two are messages. One splits into the text "Update
    // <VER> ", a web address and the link's words. The other has a stray byte and the address of a
    // file, and still gets its button.
    ScratchHome::writeUpdateCache (
        "1.2.3\r\nUpdate <VER> [https://a.example/get]Get it\r\nNotice \xff<file:///etc/passwd>Look");
    auto& about = openAbout();
    ASSERT_SOON (findAll<juce::HyperlinkButton> (about).size() == 2);

    EXPECT_EQ (findAll<juce::Label> (about).front()->getText(), "Update 1.2.3 ");
    // The file link is clicked first. Had it been opened, its address would precede the web link
    // in the text compared below.
    click (on (*findAll<juce::HyperlinkButton> (about)[1]));
    click (on (*findAll<juce::HyperlinkButton> (about)[0]));

    ASSERT_SOON (openedInBrowser().isNotEmpty());
    EXPECT_EQ (openedInBrowser(), "https://a.example/get\n");
}

TEST_F (About, StoresItsSwitchAndIsDraggedByItsStrip)
{
    auto& about = openAbout();
    EXPECT_EQ (about.getBounds(), juce::Rectangle (418, 315, 563, 570));

    for (const auto* stored : { "0", "1" })
    {
        click (on (*findAll<juce::ToggleButton> (about).front()));
        EXPECT_EQ (Enums::getSettings()[Enums::checkForUpdates], stored);
    }

    // Grabs the page in the middle, 0.03 * 570 = 17 px below its top, and moves it from (418, 315)
    // by (40, 20).
    drag (on (about, 0.5f, 0.03f), { 40, 20 });
    EXPECT_SOON (about.getPosition() == Point (458, 335));
}

TEST_F (About, FlipsWhatIsStoredAndShowsIt)
{
    // Another instance, or a hand edit, changes the switch while the window is open.
    const struct
    {
        // In the first case the page shows on while 0 is stored. The click turns that 0 into 1, so
        // the switch stays on instead of going off. In the last, "yes" counts as off and becomes
        // 1.
        const char *openedWith, *changedTo, *storedAfterClick;
    } cases[] { { "1", "0", "1" }, { "0", "1", "0" }, { "1", "yes", "1" } };

    for (const auto& [openedWith, changedTo, storedAfterClick] : cases)
    {
        SCOPED_TRACE (std::string (openedWith) + " changed to " + changedTo);
        Enums::setSetting (Enums::checkForUpdates, openedWith);
        auto& about = openAbout();
        auto& toggle = *findAll<juce::ToggleButton> (about).front();

        // The shell receives the path as $0 and the value as $1. As another process writes the
        // file, nothing in this one is told of the change.
        const auto other =
            Subprocess::run ({ "sh", "-c", "printf 'uiscale:0.65\\r\\ncheckforupdates:%s' \"$1\" > \"$0\"",
                               (ScratchHome::productFolder() / "settings.txt").string(), changedTo });
        ASSERT_EQ (other.exitCode, 0) << other.output;

        click (on (toggle));
        EXPECT_EQ (Enums::getSettings()[Enums::checkForUpdates], storedAfterClick);
        EXPECT_EQ (toggle.getToggleState(), juce::String (storedAfterClick) == "1");

        key ("Escape");
        ASSERT_SOON (modal<GUIAboutPage>() == nullptr);
    }
}

TEST_F (About, ClosesThreeWaysAndLeavesTheOverlayToTheBypass)
{
    const std::function<void (GUIAboutPage&)> closers[] {
        [&] (auto&) { key ("Escape"); }, [&] (auto& about) { click (on (*findAll<CloseButton> (about).front())); },
        [&] (auto& about) { about.getPeer()->handleUserClosingWindow(); }
    };
    auto isBypassed = false;

    for (const auto& close : closers)
    {
        configure (processor, { { Slot::bypass, (isBypassed = ! isBypassed) ? "on" : "off" } });
        editor->refreshGUI();

        const juce::Component::SafePointer about (&openAbout());
        // The overlay is up while the About page is open, whatever the bypass says. After closing,
        // only the bypass decides.
        EXPECT_TRUE (editor->bypassOverlay.isVisible());

        close (*about);
        ASSERT_SOON (about == nullptr);
        EXPECT_EQ (editor->bypassOverlay.isVisible(), isBypassed);
    }
}

TEST_F (About, ClosesWithoutWaitingForItsCheck)
{
    // With the switch off the editor asks nothing itself, so the caller at the server has to be
    // the About window's check, which ignores the switch.
    Enums::setSetting (Enums::checkForUpdates, "0");
    openEditor();
    VersionChecker::getVerCheckFile().deleteFile();

    const UpdateServer server ({ .answers = false });
    openAbout();
    ASSERT_SOON (server.port.hasCaller());

    const auto start = juce::Time::getCurrentTime();
    closeEditor();
    EXPECT_LT ((juce::Time::getCurrentTime() - start).inSeconds(), 1.5);
}
