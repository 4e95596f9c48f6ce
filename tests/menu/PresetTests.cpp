/*
 * Checks preset files through the editor's menu: how folders and links are listed, and how presets
 * are saved, loaded, updated and refused. The fixture writes files into the preset folder, answers
 * the file chooser with a chosen path and presses the buttons of alerts. The tests then compare a
 * file's bytes with the processor's state, and the processor's preset path with the file that was
 * meant. Failures have to leave the old file, the state and the path as they were, so these are
 * noted before the step that fails.
 */
#include "processor/Enums.h"
#include "support/FullDisk.h"
#include "support/WithEditor.h"

#include <filesystem>

namespace
{
/** A menu's texts, with "-" for a separator and a sub-menu in brackets. */
juce::String outlineOf (const juce::PopupMenu& menu)
{
    juce::StringArray texts;

    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
    {
        const auto& item = items.getItem();
        auto text = item.isSeparator ? juce::String ("-") : item.text;

        if (item.subMenu != nullptr)
            text << "[" << outlineOf (*item.subMenu) << "]";

        texts.add (text);
    }

    return texts.joinIntoString ("|");
}

std::string outline (const juce::PopupMenu& menu)
{
    return outlineOf (menu).toStdString();
}

/** The preset listing's texts without separators, sorted, since folders list in the file system's order. */
std::string sortedListing (const juce::PopupMenu& menu)
{
    juce::StringArray texts;

    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
    {
        const auto& item = items.getItem();

        // The sub-menu comes back sorted, so every level has a fixed order. The sort below ignores
        // case.
        if (item.subMenu != nullptr)
            texts.add (item.text + "[" + sortedListing (*item.subMenu) + "]");
        else if (! item.isSeparator && item.text != "Open Preset Folder")
            texts.add (item.text);
    }

    texts.sort (true);
    return texts.joinIntoString ("|").toStdString();
}

// The result refers into the given menu, so that menu has to live as long as the result is used. A
// temporary does until the end of the full expression.
const juce::PopupMenu& presetsMenuOf (const juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        if (items.getItem().text == "Presets")
            return *items.getItem().subMenu;

    throw std::logic_error ("no preset listing");
}

struct Preset : WithEditor
{
    juce::File write (const juce::String& path, const juce::MemoryBlock& bytes) const
    {
        // A path that starts with ../ leads to a file outside the preset folder. create() also
        // makes missing parent folders.
        const auto file = folder.getChildFile (path);
        file.create();
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    static juce::MemoryBlock read (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    /** Answers the desktop's file chooser, which is another program. */
    void chooseFileThrough (const char* item, const juce::String& name)
    {
        // Puts a script in the place of zenity, which JUCE runs as the native chooser on Linux,
        // and lets it print the path as the user's choice. Single quotes keep the shell from
        // changing the path, so a name must not contain one.
        ScratchHome::standInFor ("zenity", "echo '" + folder.getChildFile (name).getFullPathName().toStdString() + "'");
        choose (item);

        ASSERT_TRUE (editor->thresholdKnob.isCurrentlyBlockedByAnotherModalComponent());
        // Done when nothing is modal any more, or when an alert is up for answerAlert().
        ASSERT_SOON (modal<juce::Component>() == nullptr || modal<juce::AlertWindow>() != nullptr);
    }

    void answerAlert (const char* button)
    {
        // Does not wait for the alert to appear, so the caller has to know that it is up.
        ASSERT_NE (modal<juce::AlertWindow>(), nullptr);
        modal<juce::AlertWindow>()->triggerButtonClick (button);
        ASSERT_SOON (modal<juce::AlertWindow>() == nullptr);
        deliverMessages();
    }

    const juce::File folder = Enums::getPresetFolder();
    // Loading it gives a threshold of -45.0 dB. Its PresetPath has to yield to the path of the
    // file that it was loaded from.
    const juce::MemoryBlock soft = stateBytes (R"(<Zibilo Processing="0.25" PresetPath="/elsewhere"/>)");
};
} // namespace

TEST_F (Preset, FoldersBecomeSubMenusWithoutFollowingLinksInCircles)
{
    // Vocals.old and a.b.ZBLOPRESET show that names lose just what follows the last dot, and that
    // the extension may be in capitals. NoneOfItsOwn is not listed, since it holds a preset only
    // deeper down.
    for (const auto* path :
         { "Vocals.old/a.b.ZBLOPRESET", "NoneOfItsOwn/Deeper/d.zblopreset", "top.zblopreset", "notes.txt" })
        write (path, soft);

    // createSymbolicLink() is called on the target and takes the new link as its argument. Both
    // links lead back to the preset folder and would make a plain recursion endless.
    folder.createSymbolicLink (folder.getChildFile ("Vocals.old/up"), true);
    folder.createSymbolicLink (folder.getChildFile ("self"), true);

    EXPECT_EQ (outline (editor->menu.build()),
               "Undo|Redo|-|Presets[Vocals[a.b]|-|top|-|Open Preset Folder]|Save Preset As...|Load Preset...|"
               "Default Preset|-|GUI Scale[80%|100%|125%|150%]|-|About Zibilo|Support");
}

TEST_F (Preset, ListsEachFolderOnceWhereverLinksLeadAndPresetsReachedThroughThem)
{
    const auto shared = folder.getSiblingFile ("Shared");

    for (const auto* path : { "Vocals/v.zblopreset", "Vocals/Soft/vs.zblopreset", "../Shared/s.zblopreset",
                              "../Shared/Deep/d.zblopreset" })
        write (path, soft);

    // A folder that lies in the tree keeps its own place. A folder outside it is listed where a link first leads to it.
    shared.createSymbolicLink (folder.getChildFile ("Shared"), true);
    // AlsoShared gets no entry, as Shared, higher up, already lists that folder. Favourite gets
    // none either, since Soft keeps its place under Vocals.
    shared.createSymbolicLink (folder.getChildFile ("Vocals/AlsoShared"), true);
    folder.getChildFile ("Vocals/Soft").createSymbolicLink (folder.getChildFile ("Favourite"), true);
    shared.getChildFile ("s.zblopreset").createSymbolicLink (folder.getChildFile ("linked.zblopreset"), true);

    EXPECT_EQ (sortedListing (presetsMenuOf (editor->menu.build())), "linked|Shared[Deep[d]|s]|Vocals[Soft[vs]|v]");
    choose ("linked");
    EXPECT_EQ (processor.getPresetPath(), folder.getChildFile ("linked.zblopreset").getFullPathName());
}

TEST_F (Preset, FoldersThatAllLinkToEachOtherListAtOnce)
{
    // Every path through such folders used to be listed: some 25 s for eight of them, and a factorial more for each.
    for (const auto numFolders : { 8, 9 })
    {
        folder.deleteRecursively();
        juce::StringArray expected;

        for (auto i = 1; i <= numFolders; ++i)
        {
            const juce::String name (i);
            write ("Folder" + name + "/preset" + name + ".zblopreset", soft);
            expected.add ("Folder" + name + "[preset" + name + "]");

            // A folder with a higher number does not exist yet. The link to it dangles until a
            // later pass of the outer loop makes the folder.
            for (auto j = 1; j <= numFolders; ++j)
                if (j != i)
                    folder.getChildFile ("Folder" + juce::String (j))
                        .createSymbolicLink (folder.getChildFile ("Folder" + name + "/to" + juce::String (j)), true);
        }

        const auto startMs = juce::Time::getMillisecondCounterHiRes();
        const auto menu = editor->menu.build();
        const auto buildMs = juce::Time::getMillisecondCounterHiRes() - startMs;

        EXPECT_EQ (sortedListing (presetsMenuOf (menu)), expected.joinIntoString ("|")) << numFolders << " folders";
        EXPECT_LT (buildMs, 1000.0) << numFolders << " folders";
    }
}

TEST_F (Preset, IsUpdatedThroughALinkThatStaysALink)
{
    const auto target = write ("Real/Target.zblopreset", soft);
    const auto middle = folder.getChildFile ("Middle.zblopreset");
    const auto link = folder.getChildFile ("Link.zblopreset");
    const auto circle = folder.getChildFile ("Circle.zblopreset");

    // The chain is Link, Middle, Real/Target. This link's target is relative, so it has to be
    // resolved from the folder that holds the link.
    std::filesystem::create_symlink ("Real/Target.zblopreset", middle.getFullPathName().toStdString());
    middle.createSymbolicLink (link, true);
    circle.createSymbolicLink (circle, true);

    choose ("Link");
    configure (processor, { { Slot::thresh, "-33" } });
    choose ("Update 'Link'");

    EXPECT_EQ (read (target), stateOf (processor));
    EXPECT_TRUE (link.isSymbolicLink() && middle.isSymbolicLink());

    configure (processor, { { Slot::thresh, "-20" } });
    // Taken before saving, because a state can hold the preset's path, and saving as another file
    // changes that path.
    const auto saved = stateOf (processor);
    chooseFileThrough ("Save Preset As...", "Middle.zblopreset");
    EXPECT_EQ (read (target), saved);
    EXPECT_TRUE (middle.isSymbolicLink());

    chooseFileThrough ("Save Preset As...", "Circle.zblopreset");
    answerAlert ("OK");
    EXPECT_TRUE (circle.isSymbolicLink());
    EXPECT_EQ (processor.getPresetPath(), middle.getFullPathName());
}

TEST_F (Preset, IsSavedLoadedUndoneUpdatedAndReset)
{
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();
    const auto file = folder.getChildFile ("My.Voice.zblopreset");

    restore (processor, stateOf (processor));
    configure (processor, { { Slot::thresh, "-33" } });
    const auto saved = stateOf (processor);

    // The dot does not make .Voice an extension: .zblopreset is added after it.
    chooseFileThrough ("Save Preset As...", "My.Voice");
    EXPECT_EQ (read (file), saved);
    EXPECT_EQ (juce::File::getCurrentWorkingDirectory(), workingFolder);

    choose ("Default Preset");
    awaitRecording();
    EXPECT_EQ (editor->thresholdValueLabel.getText(), "-20.0  dB");
    // Resetting the parameters keeps the path, so the Update item still aims at this file.
    EXPECT_EQ (processor.getPresetPath(), file.getFullPathName());

    log.clear();
    choose ("My.Voice");
    awaitRecording();
    EXPECT_EQ (textOf (Slot::thresh), "-33.0");
    EXPECT_EQ (log.of (Slot::thresh), "(=)");

    choose ("Undo");
    EXPECT_EQ (textOf (Slot::thresh), "-20.0");
    // The undo brought back -20.0, so this overwrites the -33 that was saved in the file.
    choose ("Update 'My.Voice'");
    EXPECT_EQ (read (file), stateOf (processor));

    const auto other = write ("../Other.zblopreset", soft);
    chooseFileThrough ("Load Preset...", "../Other.zblopreset");
    EXPECT_EQ (textOf (Slot::thresh), "-45.0");
    EXPECT_EQ (processor.getPresetPath(), other.getFullPathName());
}

TEST_F (Preset, IsSavedThroughJucesOwnChooserWhereTheDesktopHasNone)
{
    choose ("Save Preset As...");
    // Typing reaches the file name only once the dialog has the keyboard focus, so being open is
    // not enough.
    ASSERT_SOON (modal<juce::FileChooserDialogBox>() != nullptr
                 && modal<juce::FileChooserDialogBox>()->hasKeyboardFocus (true));
    enter ("Typed");

    EXPECT_SOON (folder.getChildFile ("Typed.zblopreset").existsAsFile());
}

TEST_F (Preset, ANameThatGainsItsExtensionOverwritesOnlyAfterAWarning)
{
    const auto file = write ("Old.zblopreset", soft);
    const auto current = stateOf (processor);

    // The chooser returns Old, which does not exist under that name. Only with .zblopreset added
    // does it meet an existing file, so the question has to come after the chooser is done.
    chooseFileThrough ("Save Preset As...", "Old");
    answerAlert ("Cancel");
    EXPECT_EQ (read (file), soft);

    chooseFileThrough ("Save Preset As...", "Old");
    answerAlert ("Overwrite");
    EXPECT_EQ (read (file), current);
}

TEST_F (Preset, AFailedWriteKeepsTheOldFileAndSaysSo)
{
    const auto file = write ("Old.zblopreset", soft);
    processor.setPresetPath (file.getFullPathName());

    {
        // The disk is full just for this block, so the alert is answered and the next save tried
        // with space again. That save fails for lack of its folder.
        const FullDisk fullDisk;
        choose ("Update 'Old'");
    }

    answerAlert ("OK");
    chooseFileThrough ("Save Preset As...", "missing/New.zblopreset");
    answerAlert ("OK");

    EXPECT_EQ (read (file), soft);
    EXPECT_EQ (processor.getPresetPath(), file.getFullPathName());
}

TEST_F (Preset, AFileThatIsNoneChangesNothing)
{
    write ("Good.zblopreset", soft);
    write ("Cut.zblopreset", { soft.getData(), 35 });

    restore (processor, stateOf (processor));
    choose ("Good");
    awaitRecording();
    // Leaves a redo step behind. A new entry in the history for the failed load would discard it,
    // which canRedo() would reveal.
    choose ("Undo");
    const auto before = stateOf (processor);

    choose ("Cut");
    answerAlert ("OK");
    awaitRecording();

    EXPECT_EQ (stateOf (processor), before);
    EXPECT_TRUE (processor.undoHistory.canRedo());
}

TEST_F (Preset, ALinkThatLeadsNowhereSaysWhy)
{
    namespace fs = std::filesystem;
    const fs::path presets = folder.getFullPathName().toStdString();

    const struct
    {
        const char* name;
        std::function<void()> putInPlace;
        juce::String why;
    } links[] {
        { "Gone", [&] { fs::create_symlink ("Real/Gone.zblopreset", presets / "Gone.zblopreset"); },
          "it is a link to \"" + folder.getChildFile ("Real/Gone.zblopreset").getFullPathName()
              + "\", which does not exist" },
        { "Self", [&] { fs::create_symlink ("Self.zblopreset", presets / "Self.zblopreset"); },
          "it is a link, and its links lead round in a circle" },
        { "Ping",
          [&]
          {
              // Each points at the other, a circle of two steps, whereas Self closes in one.
              fs::create_symlink ("Pong.zblopreset", presets / "Ping.zblopreset");
              fs::create_symlink ("Ping.zblopreset", presets / "Pong.zblopreset");
          },
          "it is a link, and its links lead round in a circle" },
    };

    const auto current = write ("Current.zblopreset", soft);
    choose ("Current");
    const auto before = stateOf (processor);

    for (const auto& [name, putInPlace, why] : links)
    {
        SCOPED_TRACE (name);
        putInPlace();
        choose (name);

        ASSERT_SOON (modal<juce::AlertWindow>() != nullptr);
        EXPECT_EQ (modal<juce::AlertWindow>()->getDescription(),
                   "Load Preset. Could not load \"" + juce::String (name) + ".zblopreset\": " + why + ".");
        answerAlert ("OK");

        EXPECT_EQ (stateOf (processor), before);
        EXPECT_EQ (processor.getPresetPath(), current.getFullPathName());
    }
}

TEST_F (Preset, AProjectCannotAimUpdateAtAnotherFile)
{
    write ("Real.zblopreset", soft);
    folder.getChildFile ("Folder.zblopreset").createDirectory();
    const auto inFolder = folder.getFullPathName() + "/";

    // A wrong extension, a missing file, a folder, a relative path and one with a tilde.
    // Real.zblopreset does exist in the preset folder, so the relative path is turned down for its
    // form.
    for (const auto& path : { write ("thesis.txt", soft).getFullPathName(), inFolder + "Missing.zblopreset",
                              inFolder + "Folder.zblopreset", juce::String ("Real.zblopreset"),
                              juce::String ("~/.config/Veltrano/Zibilo/Presets/Real.zblopreset") })
    {
        processor.setPresetPath (path);

        EXPECT_EQ (outline (editor->menu.build()).find ("Update"), std::string::npos) << path;
        EXPECT_TRUE (processor.getPresetPath().isEmpty());
    }
}
