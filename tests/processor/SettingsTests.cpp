/*
 * Checks how two settings, the UI scale and the update check, are kept in a text file of key:value
 * lines, and how files are replaced. The tests put real files, links, pipes and folders under a
 * scratch home, change settings from this process or from others, and compare both the bytes on
 * disk and the values read back. Where the file gives no value, 0.65 and 1 are expected. Tests
 * that write no file first expect these defaults, so they rely on finding none left over.
 */
#include "processor/Enums.h"
#include "processor/LockFile.h"
#include "processor/ReplaceFile.h"
#include "support/FullDisk.h"
#include "support/ScratchHome.h"
#include "support/Subprocess.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Texts = std::vector<juce::String>;

/** An ordinary user, whom no permission lets past. */
constexpr uid_t ordinaryUserId = 65534;

// Only names the path and creates nothing, so tests can also ask for what should not exist yet.
juce::File inProductFolder (const char* name)
{
    return juce::File ((ScratchHome::productFolder() / name).string());
}

// create() makes missing parent folders too. The last arguments of replaceWithText turn off UTF-16
// and the byte order mark and leave line ends as given, so the file holds just the text's bytes.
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
    // Reading alone has created the file, and left it empty: the defaults are not written until a
    // setting changes.
    EXPECT_TRUE (file.existsAsFile() && file.getSize() == 0);

    Enums::setSetting (Enums::checkForUpdates, "0");
    EXPECT_EQ (file.loadFileAsString(), "uiscale:0.65\r\ncheckforupdates:0");
    // 12 bytes for the first line, 2 for the line end and 17 for the second line: no byte order
    // mark and no line end after the last.
    EXPECT_EQ (file.getSize(), 31);
}

TEST (SettingsFile, CountsOnlyItsWellFormedLines)
{
    const auto file = fileHolding (
        "settings.txt",
        "uiscale:0.5\ruiscale: 0.80\r\nx\n\nUiScale:1\n uiscale:2\nuiscale:3:4\nother:5\ncheckforupdates:");
    // The lone \r has to end a line, or the first two would be one line with two colons and the
    // default would remain. The later value wins and keeps its space, and an empty value counts. A
    // key in another case, a space before the key or a second colon rules a line out.
    EXPECT_EQ (Enums::getSettings(), (Texts { " 0.80", "" }));

    Enums::setSetting (Enums::checkForUpdates, "1");
    // The whole file is rewritten from the two known settings, so the stray lines and "other:5"
    // are gone.
    EXPECT_EQ (file.loadFileAsString(), "uiscale: 0.80\r\ncheckforupdates:1");
}

TEST (SettingsFile, IsReadInTheEncodingThatAnEditorSavedItIn)
{
    const auto utf16 = [] (bool bigEndian, std::u16string_view text)
    {
        std::string bytes = bigEndian ? "\xfe\xff" : "\xff\xfe";

        // Each unit becomes two bytes, the high one first if big-endian: 0x00E9 gives 00 E9, or E9
        // 00 in little-endian order. The braces build a string of exactly two characters, zero
        // bytes included.
        for (const auto unit : text)
            bytes += bigEndian ? std::string { (char) (unit >> 8), (char) unit }
                               : std::string { (char) unit, (char) (unit >> 8) };

        return bytes;
    };

    const struct
    {
        // A std::string, because UTF-16 text holds zero bytes, at which a C string would end.
        std::string text;
        const char* uiScale;
    } files[] { { "uiscale:0.8", "0.8" },
                { "\xef\xbb\xbfuiscale:0.8", "0.8" },
                { utf16 (false, u"uiscale:0.8\u00e9"), "0.8\xc3\xa9" },
                { utf16 (true, u"uiscale:0.8\u00e9"), "0.8\xc3\xa9" },
                // A lone surrogate, in the three bytes that JUCE's strings give it, each read as Latin-1.
                { utf16 (false, u"uiscale:\xd800"), "\xc3\xad\xc2\xa0\xc2\x80" },
                // Latin-1, and bytes that are no UTF-8 whatever the mark before them.
                { "uiscale:0.8\xe9", "0.8\xc3\xa9" },
                { "uiscale:\xc0\xbc\xed\xa0\x80", "\xc3\x80\xc2\xbc\xc3\xad\xc2\xa0\xc2\x80" },
                { "\xef\xbb\xbfuiscale:\x80", "\xc2\x80" } };

    // CharPointer_UTF8 is needed as the expected bytes go beyond ASCII. A lone E9, for example, is
    // no UTF-8, so it is read as Latin-1 and comes back as C3 A9.
    for (const auto& [text, uiScale] : files)
        EXPECT_EQ (Enums::readSettingsText (text)[Enums::uiScale], juce::String (juce::CharPointer_UTF8 (uiScale)))
            << juce::String (juce::CharPointer_UTF8 (uiScale));
}

TEST (SettingsFile, TakesUpWhatAnotherProcessWrote)
{
    const auto file = inProductFolder ("settings.txt");
    // This process reads the file before the other one writes it, so a stale copy kept in memory
    // would show up below.
    EXPECT_EQ (Enums::getSettings(), (Texts { "0.65", "1" }));

    // Another instance, in a host of its own, turns the update check off.
    const auto other = Subprocess::run (
        { "sh", "-c", "printf 'uiscale:0.65\\r\\ncheckforupdates:0' > \"$0\"", file.getFullPathName().toStdString() });
    ASSERT_EQ (other.exitCode, 0) << other.output;
    EXPECT_EQ (Enums::getSettings(), (Texts { "0.65", "0" }));

    // Then this one's window is made smaller.
    Enums::setSetting (Enums::uiScale, "0.42");
    // The 0 came from the other process. It survives only if a change is merged into what the file
    // holds now, not into what was read earlier.
    EXPECT_EQ (file.loadFileAsString(), "uiscale:0.42\r\ncheckforupdates:0");
    EXPECT_EQ (Enums::getSettings(), (Texts { "0.42", "0" }));
}

TEST (SettingsFile, LeavesTheDefaultsForWhatCannotBeASettingsFile)
{
    const auto path = ScratchHome::productFolder() / "settings.txt";
    const std::function<void()> strangers[] {
        // Opening a pipe to read normally blocks until something opens it to write, so a plain
        // read would hang here.
        [&] { ASSERT_EQ (mkfifo (path.c_str(), 0600), 0); },
        [&] { std::filesystem::create_symlink ("/dev/zero", path); },
        [&]
        {
            fileHolding ("settings.txt", "uiscale:0.80\r\ncheckforupdates:0");
            // Extends the file with zero bytes. The valid lines at its start must not count, as
            // the defaults are expected for this file too.
            std::filesystem::resize_file (path, 300'000'000);
        },
    };

    for (const auto& putInPlace : strangers)
    {
        // The distance from the first element is the index of the case, which names it in a
        // failure.
        SCOPED_TRACE (&putInPlace - strangers);
        std::filesystem::create_directories (ScratchHome::productFolder());
        // Clears what the case before left, since mkfifo and create_symlink fail on a name that
        // exists. For a link, this removes the link itself and not /dev/zero.
        std::filesystem::remove (path);
        putInPlace();

        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ (Enums::getSettings(), (Texts { "0.65", "1" }));
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (100));
    }
}

TEST (SettingsFile, SurvivesAFullDisk)
{
    const auto file = fileHolding ("settings.txt", "uiscale:0.80\r\ncheckforupdates:0");

    {
        // Lives only until the end of the block, so the checks below run without it.
        const FullDisk fullDisk;
        Enums::setSetting (Enums::uiScale, "0.52");
    }

    EXPECT_EQ (file.loadFileAsString(), "uiscale:0.80\r\ncheckforupdates:0");
    // The change could not be stored, yet this process goes on using it, while the file keeps its
    // old content whole.
    EXPECT_EQ (Enums::getSettings()[Enums::uiScale], "0.52");
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*.tmp"), 0);
}

// Each process writes only its own setting, but a write stores both. Without a lock, one could
// read uiscale as 6, the other write 7, and the first then put 6 back along with its own change.
// The second would find 6 where it had just written 7 and count a loss.
TEST (SettingsFile, KeepsTheChangesOfTwoProcessesChangingDifferentSettingsAtOnceWhateverStandsBesideThem)
{
    constexpr auto numChanges = 3000;
    namespace fs = std::filesystem;

    const auto folder = ScratchHome::productFolder();
    const auto dotfiles = ScratchHome::path() / "dotfiles";
    const auto settings = folder / "settings.txt";
    const auto lock = folder / ".settings.lock";

    // Permissions keep root out of nothing, so where they are the point, the processes run as an ordinary user: the
    // folders are that user's, and what root left in them is root's.
    const auto userId = geteuid() == 0 ? ordinaryUserId : geteuid();
    const auto handOverToTheUser = [&]
    {
        // Without the right to pass through the scratch home, the user could not reach the folders
        // below it, even as their owner.
        fs::permissions (ScratchHome::path(), fs::perms::others_exec, fs::perm_options::add);
        fs::create_directories (dotfiles);

        for (const auto& path : { folder, dotfiles })
            ASSERT_EQ (chown (path.c_str(), userId, userId), 0);
    };

    const auto lockOnlyRootMayOpen = [&]
    {
        // Made after the folder has changed hands, so the lock file still belongs to the process
        // running the test. With no permission bits set, only root can open it.
        juce::File (lock.string()).create();
        fs::permissions (lock, fs::perms::none);
    };

    enum Runner
    {
        asItself,
        asTheUser
    };

    const struct
    {
        const char* stray;
        std::function<void()> putInPlace;
        Runner resizing, switching;
    } cases[] {
        { "nothing", [] {}, asItself, asItself },
        { "a folder in the lock file's place", [&] { fs::create_directory (lock); }, asItself, asItself },
        { "a link in the lock file's place", [&] { fs::create_symlink ("settings.txt", lock); }, asItself, asItself },
        { "a lock file that only root may open",
          [&]
          {
              handOverToTheUser();
              lockOnlyRootMayOpen();
          },
          asTheUser, asTheUser },
        { "a lock file that only root may open, and root changing settings too",
          [&]
          {
              handOverToTheUser();
              lockOnlyRootMayOpen();
              // Root's process replaces the file with one of its own, which has to stay writable to the user.
              fileHolding ("settings.txt", {});
              // When the test runs as root, the file is root's although its folder is the user's,
              // so it has to be opened to everyone.
              fs::permissions (settings, fs::perms (0666));
          },
          asItself, asTheUser },
        { "a folder without write access, with a link to a file elsewhere",
          [&]
          {
              handOverToTheUser();
              // A relative link is resolved from the folder it lies in, so this needs the product
              // folder to be three levels below the scratch home.
              fs::create_symlink ("../../../dotfiles/zibilo.txt", settings);
              juce::File ((dotfiles / "zibilo.txt").string()).create();
              ASSERT_EQ (chown ((dotfiles / "zibilo.txt").c_str(), userId, userId), 0);
              // Comes last, because an ordinary user running the test could no longer create the
              // link afterwards. From here on, that user can add nothing to the folder, neither a
              // lock file nor a temporary one.
              fs::permissions (folder, fs::perms (0555));
          },
          asTheUser, asTheUser },
    };

    // Two hosts, each with an instance of its own: one is resized, the other's update switch is flipped. Each counts
    // the changes of its own that it no longer finds in the file, having just made them.
    const auto changeOften = [&] (Enums::Setting setting, Runner runner)
    {
        // Copies the setting and the runner, since the function returned outlives the call that
        // made it.
        return [=]
        {
            // The user ID has to go last: without root's rights, the groups could no longer be
            // changed. A failure returns before anything is printed, so the output is not "0" and
            // the check below fails.
            if (runner == asTheUser && geteuid() == 0
                && (setgroups (0, nullptr) != 0 || setgid (userId) != 0 || setuid (userId) != 0))
                return 1;

            auto numLost = 0;

            for (auto change = 1; change <= numChanges; ++change)
            {
                // Each value differs from the one before, so an older value put back by the other
                // process is recognised. The last one is 3000, which the parent expects at the
                // end.
                Enums::setSetting (setting, juce::String (change));
                numLost += Enums::getSettings()[setting] != juce::String (change);
            }

            std::cout << numLost;
            return 0;
        };
    };

    for (const auto& [stray, putInPlace, resizingRunner, switchingRunner] : cases)
    {
        SCOPED_TRACE (stray);
        // Takes back the access for others that a case may have added.
        fs::permissions (ScratchHome::path(), fs::perms::owner_all);
        fs::remove_all (folder);
        fs::remove_all (dotfiles);
        fs::create_directories (folder);
        putInPlace();

        // Both are started before either is waited for. Finishing the first before starting the
        // second would leave nothing to compete with.
        Subprocess resizing (changeOften (Enums::uiScale, resizingRunner));
        Subprocess switching (changeOften (Enums::checkForUpdates, switchingRunner));

        EXPECT_EQ (resizing.finish().output, "0") << "changes lost of " << numChanges;
        EXPECT_EQ (switching.finish().output, "0") << "changes lost of " << numChanges;
        EXPECT_EQ (Enums::getSettings(), (Texts { juce::String (numChanges), juce::String (numChanges) }));

        // An ordinary user could not empty a folder left at 0555, so remove_all would fail on the
        // next round.
        fs::permissions (folder, fs::perms::owner_all);
    }
}

TEST (SettingsFile, IsChangedWithoutTheLockBetweenProcessesWhereItCannotBeHad)
{
    const auto settings = inProductFolder ("settings.txt");
    const auto lock = ScratchHome::productFolder() / ".settings.lock";
    std::filesystem::create_directories (ScratchHome::productFolder());

    // A process that holds it and hangs is waited for only a moment.
    {
        Subprocess hanging (
            [&]
            {
                const LockFile held (juce::File (ScratchHome::productFolder().string()), ".settings.lock", {});
                // std::endl flushes the line. Otherwise it could stay in the buffer while the
                // process sits in pause(), and the parent would wait for it in vain.
                std::cout << (held.isHeld() ? "held" : "not held") << std::endl;
                pause();
                return 0;
            });
        // Waiting for this line makes sure that the lock is taken before the time is measured.
        ASSERT_EQ (hanging.readLine(), "held");

        const auto start = std::chrono::steady_clock::now();
        Enums::setSetting (Enums::uiScale, "0.42");
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (3));
        EXPECT_EQ (settings.loadFileAsString(), "uiscale:0.42\r\ncheckforupdates:1");
    }

    // Nor does a lock file that cannot be opened keep a change from being made.
    std::filesystem::remove (lock);
    // A folder cannot be opened for writing, whoever tries, so this works for root too. The file
    // from the block above has to be removed first.
    std::filesystem::create_directory (lock);
    Enums::setSetting (Enums::checkForUpdates, "0");
    EXPECT_EQ (settings.loadFileAsString(), "uiscale:0.42\r\ncheckforupdates:0");
}

TEST (SettingsFile, IsWrittenThroughALinkThatStaysALink)
{
    // As a dotfile manager leaves it: the file lives in a folder of its own, and a relative link names it.
    const auto dotfiles = ScratchHome::path() / "dotfiles";
    const auto link = ScratchHome::productFolder() / "settings.txt";
    std::filesystem::create_directories (dotfiles);
    std::filesystem::create_directories (ScratchHome::productFolder());
    std::filesystem::create_symlink ("../../../dotfiles/zibilo.txt", link);

    const auto target = juce::File ((dotfiles / "zibilo.txt").string());
    target.replaceWithText ("uiscale:0.80\r\ncheckforupdates:0", false, false, nullptr);

    Enums::setSetting (Enums::uiScale, "0.42");
    // Renaming a new file over the link's own path would have put an ordinary file in its place.
    EXPECT_TRUE (std::filesystem::is_symlink (link));
    EXPECT_EQ (target.loadFileAsString(), "uiscale:0.42\r\ncheckforupdates:0");
    // Counts the entries of the folder: just the target, so no temporary file is left beside it.
    EXPECT_EQ (std::distance (std::filesystem::directory_iterator (dotfiles), {}), 1);
}

TEST (SettingsFile, IsReadThroughALinkToNothingWithoutMakingItsFile)
{
    const auto dotfiles = ScratchHome::path() / "dotfiles";
    const auto link = ScratchHome::productFolder() / "settings.txt";
    std::filesystem::create_directories (dotfiles);
    std::filesystem::create_directories (ScratchHome::productFolder());
    std::filesystem::create_symlink ("../../../dotfiles/zibilo.txt", link);

    EXPECT_EQ (Enums::getSettings(), (Texts { "0.65", "1" }));
    // Reading creates an empty file where there is none, but not where a link points to nothing.
    EXPECT_TRUE (std::filesystem::is_empty (dotfiles));

    // A write makes it, through the link.
    Enums::setSetting (Enums::uiScale, "0.42");
    EXPECT_TRUE (std::filesystem::is_symlink (link));
    EXPECT_EQ (juce::File ((dotfiles / "zibilo.txt").string()).loadFileAsString(), "uiscale:0.42\r\ncheckforupdates:1");
}

TEST (DataFolders, AreCreatedOnlyWhenASubFolderIsAskedFor)
{
    // Comes before the call for the preset folder, which creates that folder and the one holding
    // it.
    EXPECT_FALSE (Enums::getVeltranoFolder ({}).exists());
    EXPECT_EQ (Enums::getPresetFolder(), inProductFolder ("Presets"));
    EXPECT_TRUE (inProductFolder ("Presets").isDirectory());
}

TEST (ReplaceFile, KeepsThePermissionsAndRefusesWhatIsNoFile)
{
    // Longer than the new text, so leftover bytes would show if the file were overwritten without
    // being cut.
    const auto file = fileHolding ("private", "a longer old text");
    const std::filesystem::path path = file.getFullPathName().toStdString();
    // Narrower than what a new file usually gets, so a replacement that did not take over the
    // permissions would show.
    std::filesystem::permissions (path, std::filesystem::perms (0600));

    EXPECT_TRUE (replaceFile (file, "new"));
    EXPECT_EQ (file.loadFileAsString(), "new");
    EXPECT_EQ (std::filesystem::status (path).permissions(), std::filesystem::perms (0600));

    ASSERT_EQ (mkfifo ((ScratchHome::productFolder() / "pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink ("pipe", ScratchHome::productFolder() / "to pipe");
    std::filesystem::create_symlink ("missing", ScratchHome::productFolder() / "to nothing");
    std::filesystem::create_symlink ("circle", ScratchHome::productFolder() / "circle");

    // "." is the product folder itself, and "missing/file" has no folder to lie in. A link to
    // nothing is refused here, although Enums::setSetting creates the file behind such a link.
    for (const auto* name : { "pipe", ".", "missing/file", "to pipe", "to nothing", "circle" })
        EXPECT_FALSE (replaceFile (inProductFolder (name), "new")) << name;
}
