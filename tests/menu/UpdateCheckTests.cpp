/*
 * Checks how the newest version is learnt from a server or a cache file, and that a check under
 * way does not hold up closing a window. The first tests call the checker directly and set the
 * scene with the cache's content and age and with a server that behaves or fails as told. The
 * later ones open plug-in instances, wait until their check has run into trouble and time how long
 * windows and instances take to go. They share one cache and one settings file, so each pass has
 * to reset what the one before left there.
 */
#include "editor/ZibiloAudioProcessorEditor.h"
#include "menu/GUIAboutPageUpdateBox.h"
#include "menu/VersionChecker.h"
#include "processor/Enums.h"
#include "support/ScratchHome.h"
#include "support/StalledLookup.h"
#include "support/UpdateServer.h"
#include "support/WithDisplay.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
juce::File cache()
{
    return juce::File ((ScratchHome::productFolder() / ".vercheck").string());
}

void ageCache (double hours)
{
    cache().setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (hours));
}

double secondsTaken (const std::function<void()>& action)
{
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr auto sanitizerSlowdown = 4.0; // It slows the closing itself, which still leaves a wait for a check apparent.
#else
constexpr auto sanitizerSlowdown = 1.0;
#endif

/** What a host and its user wait for maximally: a window closes at once, and unloading takes no longer than a check. */
constexpr auto longestClose = 0.25 * sanitizerSlowdown;
constexpr auto longestUnload = 3.5;
} // namespace

TEST (UpdateCheck, ReadsVersionTexts)
{
    // Each further part multiplies what came before by 1000, so 1.1.6 gives 1001006 while 2 alone
    // gives 2. A part counts by its leading digits, and an empty or wordy one in the middle as 0,
    // but an empty last one is dropped: "1.2. " gives 1002. Anything beyond 2147483647 gives 0,
    // which is why five parts do.
    const std::pair<const char*, int> versions[] { { "1.1.6", 1001006 },
                                                   { " v1.2.3 ", 1002003 },
                                                   { "2", 2 },
                                                   { "1.2. ", 1002 },
                                                   { "1..2", 1000002 },
                                                   { "1.1.6b", 1001006 },
                                                   { "1.x. 3", 1000003 },
                                                   { "", 0 },
                                                   { "beta", 0 },
                                                   { "2147.483.647", 2147483647 },
                                                   { "2147.483.648", 0 },
                                                   { "1.2.3.4.5", 0 },
                                                   { "1.99999999999999999999", 0 } };

    for (const auto& [text, number] : versions)
        EXPECT_EQ (VersionChecker::getVersionIntFromString (text), number) << text;
}

TEST (UpdateCheck, AsksOnceInHalfADay)
{
    // The third line takes in what follows it, without the line breaks, so A and B become AB in
    // the result and in the cache.
    const UpdateServer server ({ .body = "1.2.0\r\nGet it\r\nA\nB" });
    const NewestVersionInfo expected { 1002000, "Get it", "AB" };

    EXPECT_EQ (VersionChecker::getNewestVersion(), expected);
    EXPECT_EQ (cache().loadFileAsString(), "1.2.0\r\nGet it\r\nAB");

    // 11 hours are within the half day, so a single request covers both calls. After 13 hours,
    // further down, the cache no longer counts.
    ageCache (11.0);
    EXPECT_EQ (VersionChecker::getNewestVersion(), expected);

    EXPECT_EQ (server.getRequests(), std::vector<std::string> {
                                         "GET /Zibilo/support-new-version/ HTTP/1.1\r\nHost: " ZIBILO_UPDATE_HOST "\r\n"
                                         "User-Agent: libcurl-agent/1.0\r\nAccept: */*\r\n\r\n" });

    ScratchHome::writeUpdateCache ("1.0.0");
    ageCache (13.0);
    EXPECT_EQ (VersionChecker::getNewestVersion(), expected);
    EXPECT_EQ (server.getRequests().size(), 2u);
}

TEST (UpdateCheck, ReadsTheCacheLineByLineAndIgnoresWhatFollowsTheThird)
{
    const UpdateServer server ({ .body = "2.0.0" });
    // A lone \r, a lone \n and the pair \r\n each end a line. As the cache is fresh, the server is
    // not asked and its 2.0.0 does not appear.
    ScratchHome::writeUpdateCache ("1.3.0\rUpdate\nNotice\r\nnot ours");

    EXPECT_EQ (VersionChecker::getNewestVersion(), (NewestVersionInfo { 1003000, "Update", "Notice" }));
    EXPECT_TRUE (server.getRequests().empty());
}

TEST (UpdateCheck, GivesTextsInUtf8WhateverTheServerSent)
{
    // UTF-8 as it stands, and a stray byte as the Latin-1 character of its value, as in the cache it came from.
    const UpdateServer server ({ .body = "1.2.0\nCaf\xc3\xa9 \xe9\xc0\xbc\xed\xa0\x80\nNotice\xff" });
    // A lone e9 becomes c3 a9. c0 bc is overlong and ed a0 80 a surrogate, neither valid in UTF-8,
    // so their bytes are converted one by one: c0 to c3 80, bc to c2 bc and so on.
    const NewestVersionInfo expected { 1002000, "Caf\xc3\xa9 \xc3\xa9\xc3\x80\xc2\xbc\xc3\xad\xc2\xa0\xc2\x80",
                                       "Notice\xc3\xbf" };

    EXPECT_EQ (VersionChecker::getNewestVersion(), expected);
    EXPECT_EQ (VersionChecker::getNewestVersion(), expected);
    EXPECT_EQ (server.getRequests().size(), 1u);
}

TEST (UpdateCheck, TakesAReplyOfExactly8192Bytes)
{
    // 2.0.0 and its line break take 6 bytes, so 6 + 8186 = 8192. The first failure in the next
    // test is one byte longer and is refused.
    const UpdateServer server ({ .body = "2.0.0\n" + std::string (8186, 'x') });
    EXPECT_EQ (VersionChecker::getNewestVersion(), (NewestVersionInfo { 2000000, std::string (8186, 'x'), "" }));
}

TEST (UpdateCheck, LearnsNothingFromAFailureAndThenPauses)
{
    const UpdateServer::Behaviour failures[] { { .body = "2.0.0\n" + std::string (8187, 'x') },
                                               { .body = "404 Not Found", .status = 404 },
                                               { .body = "301 Moved", .status = 301 },
                                               { .body = "2.0.0", .isTrusted = false },
                                               { .body = "2.0.0", .certifiedName = "another.example" },
                                               { .answers = false } };

    for (const auto& failure : failures)
    {
        SCOPED_TRACE (&failure - failures);
        // An outdated cache makes a request due. Its 1.0.0 must not be given out as a substitute
        // when that request fails.
        ScratchHome::writeUpdateCache ("1.0.0");
        ageCache (13.0);

        {
            const UpdateServer server (failure);
            const auto start = juce::Time::getCurrentTime();

            EXPECT_EQ (VersionChecker::getNewestVersion(), NewestVersionInfo {});
            EXPECT_LT ((juce::Time::getCurrentTime() - start).inSeconds(), 5.0);
        }

        // This server would answer, but the failure before it holds off the next request, so the
        // result stays empty.
        const UpdateServer recovered ({ .body = "2.0.0" });
        EXPECT_EQ (VersionChecker::getNewestVersion(), NewestVersionInfo {});
        EXPECT_TRUE (recovered.getRequests().empty());
    }
}

TEST (UpdateCheck, WorksWithoutACache)
{
    const UpdateServer server ({ .body = "2.0.0" });
    // A folder in its place can be neither read nor written as a file. The answer must still come
    // through, and the folder must stay.
    cache().createDirectory();

    EXPECT_EQ (VersionChecker::getNewestVersion().versionNumber, 2000000);
    EXPECT_TRUE (cache().isDirectory());
}

TEST (UpdateCheck, SplitsTheServersMessages)
{
    // <VER> becomes the version only once: in "<VER><VER>" the second opens a link to VER. Either
    // kind of bracket opens or closes the address, a missing closing one makes the rest the
    // address, and brackets after it stay text.
    const std::pair<const char*, const char*> messages[] { { "Update <VER> ready[page]Get [it]",
                                                             "Update 1.2.3 ready|page|Get [it]" },
                                                           { "a<b]c", "a|b|c" },
                                                           { "<VER><VER>", "1.2.3|VER|" },
                                                           { "plain", "plain||" },
                                                           { "a[b", "a|b|" } };

    for (const auto& [message, parts] : messages)
    {
        const auto data = GUIAboutPageUpdateBox::parseHTML (1002003, message);
        EXPECT_EQ (data.text + "|" + data.url + "|" + data.linkText, parts);
    }
}

TEST (UpdateCheck, GivesUpOnAStalledLookupInTimeAndThenPauses)
{
    const StalledLookup stalled;

    EXPECT_LT (secondsTaken ([] { EXPECT_EQ (VersionChecker::getNewestVersion(), NewestVersionInfo {}); }), 3.5);
    // An empty cache file is what this failed check leaves. It is recent, so the next call returns
    // without starting a lookup.
    EXPECT_TRUE (cache().existsAsFile() && cache().getSize() == 0);

    EXPECT_EQ (VersionChecker::getNewestVersion(), NewestVersionInfo {});
    EXPECT_EQ (StalledLookup::numStarted(), 1);
}

TEST (UpdateCheck, ReadsNothingButARegularFileAsTheCache)
{
    const UpdateServer server ({ .body = "2.0.0" });
    std::filesystem::create_directories (ScratchHome::productFolder());

    // Opening a pipe for reading normally blocks until there is a writer, and /dev/zero has no
    // end, so reading either as the cache would hang.
    const std::function<void()> strangers[] {
        [] { ASSERT_EQ (mkfifo (cache().getFullPathName().toRawUTF8(), 0600), 0); },
        [] { std::filesystem::create_symlink ("/dev/zero", cache().getFullPathName().toStdString()); }
    };

    for (const auto& putInPlace : strangers)
    {
        SCOPED_TRACE (&putInPlace - strangers);
        cache().deleteFile();
        putInPlace();

        EXPECT_EQ (VersionChecker::getNewestVersion().versionNumber, 2000000);
        EXPECT_FALSE (std::filesystem::is_regular_file (cache().getFullPathName().toStdString()));
    }

    EXPECT_EQ (server.getRequests().size(), 2u);
}

namespace
{
/** Plug-in instances with their windows open, each starting an update check. */
struct ClosingDuringACheck : WithDisplay
{
    // Without a cache, a window's check has to go to the network.
    ClosingDuringACheck() { cache().deleteFile(); }

    void open (int numInstances = 1)
    {
        for (int i = 0; i < numInstances; ++i)
        {
            processors.push_back (std::make_unique<ZibiloAudioProcessor>());
            windows.push_back (std::make_unique<EditorWindow> (*processors.back()));
        }
    }

    static GUIAboutPage* about() { return dynamic_cast<GUIAboutPage*> (juce::Component::getCurrentlyModalComponent()); }

    void openAbout()
    {
        auto& editor = static_cast<ZibiloAudioProcessorEditor&> (*windows.back()->editor);
        const auto menu = editor.menu.build();

        for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
            if (items.getItem().text == GUIAboutPage::title)
                items.getItem().action();

        ASSERT_SOON (about() != nullptr && about()->isShowing());
    }

    void closeAbout()
    {
        // Expects an open About page. The pointer turns null once the page is really deleted, so a
        // time taken around this includes the deletion.
        const juce::Component::SafePointer<GUIAboutPage> page (about());
        page->getPeer()->handleUserClosingWindow();
        ASSERT_SOON (page == nullptr);
    }

    /** Each window, then each instance, as a host closes them when it quits. */
    void closeAllAndMeasure()
    {
        // An editor has to go before its processor. The emptied pointers stay in the vectors until
        // a test clears them.
        for (auto& window : windows)
            EXPECT_LT (secondsTaken ([&] { window.reset(); }), longestClose)
                << "closing window " << &window - &windows[0];

        for (auto& processor : processors)
            EXPECT_LT (secondsTaken ([&] { processor.reset(); }), longestUnload)
                << "deleting instance " << &processor - &processors[0];
    }

    // Declared before the windows, so that the windows are still destroyed first when a failed
    // assertion ends a test early.
    std::vector<std::unique_ptr<ZibiloAudioProcessor>> processors;
    std::vector<std::unique_ptr<EditorWindow>> windows;
};

/** The first at any depth. */
juce::ToggleButton* findToggle (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* toggle = dynamic_cast<juce::ToggleButton*> (child); toggle != nullptr)
            return toggle;
        else if (auto* inside = findToggle (*child); inside != nullptr)
            return inside;

    return nullptr;
}

/** What the check meets, and how to tell that it is meeting it. */
struct Trouble
{
    const char* name;
    // A shared_ptr<void> still destroys the object as its real type, so one signature serves both
    // helpers. isMet gets the raw pointer, so its cast has to match what arrange made.
    std::function<std::shared_ptr<void>()> arrange;
    std::function<bool (void*)> isMet;
};

const Trouble troubles[] {
    { "a stalled lookup", [] { return std::make_shared<StalledLookup>(); },
      [] (void*) { return StalledLookup::numWaiting() > 0; } },
    { "a silent server", [] { return std::make_shared<UpdateServer> (UpdateServer::Behaviour { .answers = false }); },
      [] (void* server) { return static_cast<UpdateServer*> (server)->port.hasCaller(); } },
    { "a dripping server",
      []
      {
          // 4000 bytes at 20 ms each take 80 s, so data keeps coming far beyond the longest unload
          // allowed.
          return std::make_shared<UpdateServer> (
              UpdateServer::Behaviour { .body = std::string (4000, 'x'), .byteEveryMs = 20 });
      },
      [] (void* server) { return ! static_cast<UpdateServer*> (server)->getRequests().empty(); } },
    { "a pipe as the cache",
      []
      {
          // The pipe would block a plain read. A caller at the server shows that the check has got
          // past it.
          std::filesystem::create_directories (ScratchHome::productFolder());
          mkfifo (cache().getFullPathName().toRawUTF8(), 0600);
          return std::make_shared<UpdateServer> (UpdateServer::Behaviour { .answers = false });
      },
      [] (void* server) { return static_cast<UpdateServer*> (server)->port.hasCaller(); } },
};
} // namespace

TEST_F (ClosingDuringACheck, TheWindowClosesAtOnceWhateverTheCheckMeets)
{
    for (const auto& trouble : troubles)
    {
        SCOPED_TRACE (trouble.name);
        // Kept until the end of the pass, so that the trouble lasts while everything is being
        // closed.
        const auto arranged = trouble.arrange();

        open();
        ASSERT_SOON (trouble.isMet (arranged.get()));
        closeAllAndMeasure();

        processors.clear();
        windows.clear();
        // What this check left could make the next one pause instead of meeting its trouble.
        cache().deleteFile();
    }
}

TEST_F (ClosingDuringACheck, TheAboutWindowClosesAtOnceWhateverTheCheckMeets)
{
    // With the switch off the editor's window asks nothing, so the trouble is met by the About
    // window's own check.
    Enums::setSetting (Enums::checkForUpdates, "0");

    for (const auto& trouble : troubles)
    {
        SCOPED_TRACE (trouble.name);
        const auto arranged = trouble.arrange();

        open();
        openAbout();
        ASSERT_SOON (trouble.isMet (arranged.get()));
        EXPECT_LT (secondsTaken ([&] { closeAbout(); }), longestClose);
        closeAllAndMeasure();

        processors.clear();
        windows.clear();
        cache().deleteFile();
    }
}

TEST_F (ClosingDuringACheck, FiveWindowsCloseAtOnceWhenTheCacheCannotBeWritten)
{
    const UpdateServer server ({ .answers = false });
    // No check can leave a mark of its failure here, so one window's check cannot spare the others
    // from asking.
    cache().createDirectory();

    open (5);
    ASSERT_SOON (server.port.hasCaller());
    closeAllAndMeasure();
}

using UpdateCheckOfAWindow = ClosingDuringACheck;

TEST_F (UpdateCheckOfAWindow, IsNotMadeOnceAnotherProcessHasTurnedItOff)
{
    const UpdateServer server ({ .body = "2.0.0" });
    open();
    ASSERT_SOON (server.getRequests().size() == 1);
    closeAllAndMeasure();

    const auto settings = (ScratchHome::productFolder() / "settings.txt").string();
    // Written by another process, so a value remembered in this one would be out of date, and the
    // count below would rise to 2.
    ASSERT_EQ (
        Subprocess::run ({ "sh", "-c", "printf 'uiscale:0.65\\r\\ncheckforupdates:0' > \"$0\"", settings }).exitCode,
        0);
    cache().deleteFile();

    // Deleting the instance waits for any check that it started.
    open();
    closeAllAndMeasure();
    EXPECT_EQ (server.getRequests().size(), 1u);
}

TEST_F (UpdateCheckOfAWindow, AndTheAboutWindowReadTheSwitchAlike)
{
    const UpdateServer server ({ .body = "2.0.0" });
    const auto settings = juce::File ((ScratchHome::productFolder() / "settings.txt").string());
    settings.create();

    // As a hand edit or another program may leave it: a 1 is on, with white space around it or not.
    const struct
    {
        const char* stored;
        bool isOn;
    } switches[] { { "1", true },   { " 1\t", true }, { "0", false }, { "2", false },
                   { "01", false }, { "yes", false }, { "", false } };

    const auto closeAll = [&]
    {
        closeAllAndMeasure();
        processors.clear();
        windows.clear();
    };

    for (const auto& [stored, isOn] : switches)
    {
        SCOPED_TRACE ("checkforupdates:" + std::string (stored) + "|");
        settings.replaceWithText (juce::String ("uiscale:0.65\r\ncheckforupdates:") + stored, false, false, nullptr);
        cache().deleteFile();
        // The count grows over all passes, so only an increase tells of a request made in this
        // one.
        const auto numAsked = server.getRequests().size();

        // Deleting the instance waits for any check that it started.
        open();
        closeAll();
        EXPECT_EQ (server.getRequests().size() > numAsked, isOn) << "the window's check";

        // A fresh cache answers the About window's own check.
        ScratchHome::writeUpdateCache();
        open();
        openAbout();
        awaitOnScreen (*about());
        auto& toggle = *findToggle (*about());
        EXPECT_EQ (toggle.getToggleState(), isOn) << "the About window's switch";

        click (on (toggle));
        EXPECT_SOON (toggle.getToggleState() != isOn);
        // The click stores the opposite of what was read: "yes" is off and becomes 1, a 1 amid
        // white space is on and becomes 0.
        EXPECT_EQ (Enums::getSettings()[Enums::checkForUpdates], isOn ? "0" : "1");
        closeAbout();
        closeAll();
    }
}
