#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>

struct NewestVersionInfo
{
    int versionNumber = 0;  ///< 0 when nothing is known.
    std::string updateText; ///< For users of an older version.
    std::string noticeText; ///< For all users.

    bool operator== (const NewestVersionInfo&) const = default;
};

/** The update check. Its only state is a cache file, by which the server is asked at most once in half a day. Any
    thread.
*/
class VersionChecker
{
public:
    VersionChecker() = delete;

    /** Blocks for at most the transfer's time limit and its clean-up, whatever the network and the cache file do: not
        for the message thread. A check that comes while another of this process is fetching shares its answer. Any
        failure gives an empty result.
    */
    static NewestVersionInfo getNewestVersion();

    /** What a reply of the update server says: its first line is the newest version, its second the text for users of
        an older one, and the rest the notice. The texts are UTF-8 whatever the bytes, with a stray byte read as
        Latin-1.
    */
    static NewestVersionInfo readReply (std::string_view reply);

    /** What the cache file says, which holds the reply's three lines. Read the same way. */
    static NewestVersionInfo readCache (std::string_view cache);

    /** "1.1.6" gives 1001006. A text without digits, or a version too large for the number, gives 0. */
    static int getVersionIntFromString (std::string_view version);

    /** The other way: always three parts. */
    static std::string toVersionString (int versionNumber);

    /** Whether a version is newer than this build. */
    static bool isNewer (int versionNumber);

    static juce::File getVerCheckFile();
};
