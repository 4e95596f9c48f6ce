#include "menu/VersionChecker.h"

#include "processor/BackgroundTasks.h"
#include "processor/Enums.h"
#include "processor/ReplaceFile.h"
#include "processor/SmallFile.h"
#include "processor/Utf8OrLatin1.h"
#include "processor/Version.h"

#include <curl/curl.h>

#include <future>
#include <mutex>
#include <optional>

namespace
{
constexpr auto address = "https://" ZIBILO_UPDATE_HOST "/Zibilo/support-new-version/";
constexpr auto timeLimitMs = 3000L; // Unloading the plug-in waits for the transfer.
constexpr std::size_t longestReply = 8192;
constexpr std::size_t longestCache = longestReply + 4; // The reply's lines, joined by two line ends.
constexpr auto cacheLifeInDays = 0.5;
constexpr auto partWeight = 1000;

//== The transfer ======================================================================================================

using ReplyBuffer = std::string;

/** Returning fewer bytes than were given ends the transfer with an error. */
std::size_t WriteMemoryCallback (char* data, std::size_t itemSize, std::size_t itemCount, void* buffer)
{
    auto& reply = *static_cast<ReplyBuffer*> (buffer);
    const auto size = itemSize * itemCount;

    if (reply.size() + size > longestReply)
        return 0;

    try
    {
        reply.append (data, size);
        return size;
    }
    catch (const std::bad_alloc&)
    {
        std::puts ("not enough memory (realloc returned NULL)");
        return 0;
    }
}

/** libcurl's defaults verify the certificate and the host name, and follow no redirect. */
bool download (CURL* curl, ReplyBuffer& reply)
{
    curl_easy_setopt (curl, CURLOPT_URL, address);
    curl_easy_setopt (curl, CURLOPT_WRITEFUNCTION, WriteMemoryCallback);
    curl_easy_setopt (curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt (curl, CURLOPT_USERAGENT, "libcurl-agent/1.0");
    curl_easy_setopt (curl, CURLOPT_TIMEOUT_MS, timeLimitMs);
    curl_easy_setopt (curl, CURLOPT_NOSIGNAL, 1L); // The process's signal handlers are the host's.

    // Without it, libcurl waits for a name lookup that has outrun the time limit, for as long as the lookup takes.
    curl_easy_setopt (curl, CURLOPT_QUICK_EXIT, 1L);

    auto status = 0L;

    return curl_easy_perform (curl) == CURLE_OK && curl_easy_getinfo (curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK
           && status >= 200 && status < 300;
}

/** A name lookup that outran the time limit goes on in a thread of libcurl's, which frees what it holds when the lookup
    returns. Should the host unload us in the meantime, libcurl would go with us and that thread would crash: so from
    then on libcurl stays loaded for the life of the process.
*/
void keepLibcurlLoaded()
{
    static std::once_flag once;
    std::call_once (once,
                    [] { BackgroundTasks::keepLibraryLoaded (reinterpret_cast<const void*> (&curl_easy_perform)); });
}

std::optional<ReplyBuffer> fetch()
{
    if (curl_global_init (CURL_GLOBAL_ALL) != CURLE_OK)
        return std::nullopt;

    ReplyBuffer reply;
    auto* curl = curl_easy_init();
    const auto isComplete = curl != nullptr && download (curl, reply);

    if (! isComplete)
        keepLibcurlLoaded();

    curl_easy_cleanup (curl);
    curl_global_cleanup();
    return isComplete ? std::optional (std::move (reply)) : std::nullopt;
}

//== The three lines ===================================================================================================

struct Lines
{
    std::string version, update, notice;

    NewestVersionInfo toInfo() const
    {
        return { VersionChecker::getVersionIntFromString (version), Utf8OrLatin1::toUtf8 (update),
                 Utf8OrLatin1::toUtf8 (notice) };
    }
};

/** A reply's carriage returns are dropped, and its lines after the third are joined to it. */
Lines splitReply (std::string_view text)
{
    Lines lines;
    auto* line = &lines.version;

    for (const auto character : text.substr (0, text.find ('\0')))
    {
        if (character == '\n')
            line = line == &lines.version ? &lines.update : &lines.notice;
        else if (character != '\r')
            *line += character;
    }

    return lines;
}

/** The cache's lines end in CR LF, LF or CR, and any after the third are not ours. What was written reads back the
    same, because a reply's lines hold neither character.
*/
Lines splitCache (std::string_view text)
{
    Lines lines;

    for (auto* line : { &lines.version, &lines.update, &lines.notice })
    {
        const auto end = std::min (text.find_first_of ("\r\n"), text.size());
        *line = text.substr (0, end);
        text.remove_prefix (end);

        if (text.starts_with ("\r\n"))
            text.remove_prefix (2);
        else if (! text.empty())
            text.remove_prefix (1);
    }

    return lines;
}

bool isFresh (juce::Time lastModified)
{
    return (juce::Time::getCurrentTime() - lastModified).inDays() <= cacheLifeInDays;
}

/** Guards the cache file and the fetch under way. Never held while the network is waited for. */
std::mutex cacheLock;

/** The one fetch of this process, whose result the checks that come meanwhile share. Invalid when none is under way. */
std::shared_future<std::optional<Lines>> fetchUnderWay;

NewestVersionInfo toInfo (const std::optional<Lines>& lines)
{
    return lines ? lines->toInfo() : NewestVersionInfo {};
}
} // namespace

NewestVersionInfo VersionChecker::getNewestVersion()
{
    // A check that waits for another's fetch gives up no later than its own fetch would have. So no check, and nothing
    // that waits for one, takes longer than the time limit and the clean-up after it.
    constexpr auto cleanUpMs = 250;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeLimitMs + cleanUpMs);

    std::unique_lock lock (cacheLock);

    if (fetchUnderWay.valid())
    {
        const auto underWay = fetchUnderWay;
        lock.unlock();

        if (underWay.wait_until (deadline) != std::future_status::ready)
            return {};

        return toInfo (underWay.get());
    }

    // A pipe, a device or a folder in the cache's place is never read and is left where it is. Then every check asks
    // the server, as it does whenever the cache cannot be written.
    const auto cache = getVerCheckFile();

    if (const auto [kind, read] = SmallFile::read (cache, longestCache);
        kind == SmallFile::Kind::regular && isFresh (read.lastModified))
        return readCache (read.contents);

    // An empty cache is a valid one, so after a failure the server is left alone for half a day too.
    std::ignore = replaceFile (cache, "");

    std::promise<std::optional<Lines>> result;
    fetchUnderWay = result.get_future().share();
    lock.unlock();

    std::optional<Lines> lines;

    if (const auto reply = fetch())
        lines = splitReply (*reply);

    lock.lock();

    if (lines)
        std::ignore = replaceFile (cache, lines->version + "\r\n" + lines->update + "\r\n" + lines->notice);

    fetchUnderWay = {};
    lock.unlock();

    result.set_value (lines);
    return toInfo (lines);
}

NewestVersionInfo VersionChecker::readReply (std::string_view reply)
{
    return splitReply (reply).toInfo();
}

NewestVersionInfo VersionChecker::readCache (std::string_view cache)
{
    return splitCache (cache).toInfo();
}

int VersionChecker::getVersionIntFromString (std::string_view version)
{
    const auto fits = [] (long long value) { return std::in_range<int> (value); };

    version.remove_prefix (std::min (version.find_first_of ("0123456789"), version.size()));
    version = version.substr (0, version.find_last_not_of (" \t\n\v\f\r") + 1);

    auto number = 0LL;

    while (! version.empty())
    {
        const std::string part (version.substr (0, version.find ('.')));
        version.remove_prefix (std::min (part.size() + 1, version.size()));

        const auto value = std::strtoll (part.c_str(), nullptr, 10);

        if (! fits (value) || ! fits (number = number * partWeight + value))
            return 0;
    }

    return (int) number;
}

std::string VersionChecker::toVersionString (int versionNumber)
{
    return std::to_string (versionNumber / (partWeight * partWeight)) + "."
           + std::to_string (versionNumber / partWeight % partWeight) + "."
           + std::to_string (versionNumber % partWeight);
}

bool VersionChecker::isNewer (int versionNumber)
{
    return versionNumber > getVersionIntFromString (currentVersion);
}

juce::File VersionChecker::getVerCheckFile()
{
#if JUCE_WINDOWS
    constexpr auto name = "vercheck";
#else
    constexpr auto name = ".vercheck";
#endif

    return Enums::getVeltranoFolder (Enums::productFolderName).getChildFile (name);
}
