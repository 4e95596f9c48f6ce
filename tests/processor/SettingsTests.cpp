// The settings are read once in a process, so these rely on CTest giving each test a process of its own.

#include "processor/Enums.h"
#include "processor/ReplaceFile.h"
#include "support/FullDisk.h"
#include "support/ScratchHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using Texts = std::vector<juce::String>;

juce::File inProductFolder (const char* name)
{
    return juce::File ((ScratchHome::productFolder() / name).string());
}

juce::File fileHolding (const char* name, const juce::String& text)
{
    const auto file = inProductFolder (name);
    file.create();
    file.replaceWithText (text, false, false, nullptr);
    return file;
}
} // namespace

TEST (SettingsFile, StartsEmptyAndIsWrittenByteForByte)
{
    const auto file = inProductFolder ("settings.txt");

    EXPECT_EQ (Enums::getSettings(), (Texts { "0.65", "1" }));
    EXPECT_TRUE (file.existsAsFile() && file.getSize() == 0);

    Enums::setSetting (Enums::checkForUpdates, "0");
    EXPECT_EQ (file.loadFileAsString(), "uiscale:0.65\r\ncheckforupdates:0");
    EXPECT_EQ (file.getSize(), 31);
}

TEST (SettingsFile, IsReadOnceAndOnlyItsWellFormedLinesCount)
{
    const auto file = fileHolding (
        "settings.txt",
        "uiscale:0.5\ruiscale: 0.80\r\nx\n\nUiScale:1\n uiscale:2\nuiscale:3:4\nother:5\ncheckforupdates:");
    EXPECT_EQ (Enums::getSettings(), (Texts { " 0.80", "" }));

    fileHolding ("settings.txt", "uiscale:2");
    Enums::setSetting (Enums::checkForUpdates, "1");
    EXPECT_EQ (file.loadFileAsString(), "uiscale: 0.80\r\ncheckforupdates:1");
}

TEST (SettingsFile, SurvivesAFullDisk)
{
    const auto file = fileHolding ("settings.txt", "uiscale:0.80\r\ncheckforupdates:0");

    {
        const FullDisk fullDisk;
        Enums::setSetting (Enums::uiScale, "0.52");
    }

    EXPECT_EQ (file.loadFileAsString(), "uiscale:0.80\r\ncheckforupdates:0");
    EXPECT_EQ (Enums::getSettings()[Enums::uiScale], "0.52");
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (DataFolders, AreCreatedOnlyWhenASubFolderIsAskedFor)
{
    EXPECT_FALSE (Enums::getVeltranoFolder ({}).exists());
    EXPECT_EQ (Enums::getPresetFolder(), inProductFolder ("Presets"));
    EXPECT_TRUE (inProductFolder ("Presets").isDirectory());
}

TEST (ReplaceFile, KeepsThePermissionsAndRefusesWhatIsNoFile)
{
    const auto file = fileHolding ("private", "a longer old text");
    const std::filesystem::path path = file.getFullPathName().toStdString();
    std::filesystem::permissions (path, std::filesystem::perms (0600));

    EXPECT_TRUE (replaceFile (file, "new"));
    EXPECT_EQ (file.loadFileAsString(), "new");
    EXPECT_EQ (std::filesystem::status (path).permissions(), std::filesystem::perms (0600));

    ASSERT_EQ (mkfifo ((ScratchHome::productFolder() / "pipe").c_str(), 0600), 0);

    for (const auto* name : { "pipe", ".", "missing/file" })
        EXPECT_FALSE (replaceFile (inProductFolder (name), "new")) << name;
}
