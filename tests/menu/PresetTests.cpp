#include "processor/Enums.h"
#include "support/FullDisk.h"
#include "support/WithEditor.h"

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

struct Preset : WithEditor
{
    juce::File write (const juce::String& path, const juce::MemoryBlock& bytes) const
    {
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
        ScratchHome::standInFor ("zenity", "echo '" + folder.getChildFile (name).getFullPathName().toStdString() + "'");
        choose (item);

        ASSERT_TRUE (editor->thresholdKnob.isCurrentlyBlockedByAnotherModalComponent());
        ASSERT_SOON (modal<juce::Component>() == nullptr || modal<juce::AlertWindow>() != nullptr);
    }

    void answerAlert (const char* button)
    {
        ASSERT_NE (modal<juce::AlertWindow>(), nullptr);
        modal<juce::AlertWindow>()->triggerButtonClick (button);
        ASSERT_SOON (modal<juce::AlertWindow>() == nullptr);
        deliverMessages();
    }

    const juce::File folder = Enums::getPresetFolder();
    const juce::MemoryBlock soft = stateBytes (R"(<Zibilo Processing="0.25" PresetPath="/elsewhere"/>)");
};
} // namespace

TEST_F (Preset, FoldersBecomeSubMenusWithoutFollowingLinksInCircles)
{
    for (const auto* path :
         { "Vocals.old/a.b.ZBLOPRESET", "NoneOfItsOwn/Deeper/d.zblopreset", "top.zblopreset", "notes.txt" })
        write (path, soft);

    folder.createSymbolicLink (folder.getChildFile ("Vocals.old/up"), true);
    folder.createSymbolicLink (folder.getChildFile ("self"), true);

    EXPECT_EQ (outline (editor->menu.build()),
               "Undo|Redo|-|Presets[Vocals[a.b]|-|top|-|Open Preset Folder]|Save Preset As...|Load Preset...|"
               "Default Preset|-|GUI Scale[80%|100%|125%|150%]|-|About Zibilo|Support");
}

TEST_F (Preset, IsSavedLoadedUndoneUpdatedAndReset)
{
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();
    const auto file = folder.getChildFile ("My.Voice.zblopreset");

    restore (processor, stateOf (processor));
    configure (processor, { { Slot::thresh, "-33" } });
    const auto saved = stateOf (processor);

    chooseFileThrough ("Save Preset As...", "My.Voice");
    EXPECT_EQ (read (file), saved);
    EXPECT_EQ (juce::File::getCurrentWorkingDirectory(), workingFolder);

    choose ("Default Preset");
    awaitRecording();
    EXPECT_EQ (editor->thresholdValueLabel.getText(), "-20.0  dB");
    EXPECT_EQ (processor.getPresetPath(), file.getFullPathName());

    log.clear();
    choose ("My.Voice");
    awaitRecording();
    EXPECT_EQ (textOf (Slot::thresh), "-33.0");
    EXPECT_EQ (log.of (Slot::thresh), "(=)");

    choose ("Undo");
    EXPECT_EQ (textOf (Slot::thresh), "-20.0");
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
    ASSERT_SOON (modal<juce::FileChooserDialogBox>() != nullptr
                 && modal<juce::FileChooserDialogBox>()->hasKeyboardFocus (true));
    enter ("Typed");

    EXPECT_SOON (folder.getChildFile ("Typed.zblopreset").existsAsFile());
}

TEST_F (Preset, ANameThatGainsItsExtensionOverwritesOnlyAfterAWarning)
{
    const auto file = write ("Old.zblopreset", soft);
    const auto current = stateOf (processor);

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
    choose ("Undo");
    const auto before = stateOf (processor);

    choose ("Cut");
    answerAlert ("OK");
    awaitRecording();

    EXPECT_EQ (stateOf (processor), before);
    EXPECT_TRUE (processor.undoHistory.canRedo());
}

TEST_F (Preset, AProjectCannotAimUpdateAtAnotherFile)
{
    write ("Real.zblopreset", soft);
    folder.getChildFile ("Folder.zblopreset").createDirectory();
    const auto inFolder = folder.getFullPathName() + "/";

    for (const auto& path : { write ("thesis.txt", soft).getFullPathName(), inFolder + "Missing.zblopreset",
                              inFolder + "Folder.zblopreset", juce::String ("Real.zblopreset"),
                              juce::String ("~/.config/Veltrano/Zibilo/Presets/Real.zblopreset") })
    {
        processor.setPresetPath (path);

        EXPECT_EQ (outline (editor->menu.build()).find ("Update"), std::string::npos) << path;
        EXPECT_TRUE (processor.getPresetPath().isEmpty());
    }
}
