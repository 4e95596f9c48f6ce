#include "menu/GUIAboutPageUpdateBox.h"
#include "menu/VersionChecker.h"
#include "support/ScratchHome.h"
#include "support/UpdateServer.h"

#include <gtest/gtest.h>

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
} // namespace

TEST (UpdateCheck, ReadsVersionTexts)
{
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
    const UpdateServer server ({ .body = "1.2.0\r\nGet it\r\nA\nB" });
    const NewestVersionInfo expected { 1002000, "Get it", "AB" };

    EXPECT_EQ (VersionChecker::getNewestVersion(), expected);
    EXPECT_EQ (cache().loadFileAsString(), "1.2.0\r\nGet it\r\nAB");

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
    ScratchHome::writeUpdateCache ("1.3.0\rUpdate\nNotice\r\nnot ours");

    EXPECT_EQ (VersionChecker::getNewestVersion(), (NewestVersionInfo { 1003000, "Update", "Notice" }));
    EXPECT_TRUE (server.getRequests().empty());
}

TEST (UpdateCheck, TakesAReplyOfExactly8192Bytes)
{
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
        ScratchHome::writeUpdateCache ("1.0.0");
        ageCache (13.0);

        {
            const UpdateServer server (failure);
            const auto start = juce::Time::getCurrentTime();

            EXPECT_EQ (VersionChecker::getNewestVersion(), NewestVersionInfo {});
            EXPECT_LT ((juce::Time::getCurrentTime() - start).inSeconds(), 5.0);
        }

        const UpdateServer recovered ({ .body = "2.0.0" });
        EXPECT_EQ (VersionChecker::getNewestVersion(), NewestVersionInfo {});
        EXPECT_TRUE (recovered.getRequests().empty());
    }
}

TEST (UpdateCheck, WorksWithoutACache)
{
    const UpdateServer server ({ .body = "2.0.0" });
    cache().createDirectory();

    EXPECT_EQ (VersionChecker::getNewestVersion().versionNumber, 2000000);
    EXPECT_TRUE (cache().isDirectory());
}

TEST (UpdateCheck, SplitsTheServersMessages)
{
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
