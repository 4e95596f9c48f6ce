#include "menu/VersionChecker.h"

#include "processor/Enums.h"
#include "processor/ReplaceFile.h"
#include "processor/Version.h"

#include <curl/curl.h>

#include <mutex>
#include <optional>

namespace
{
constexpr auto address = "https://" ZIBILO_UPDATE_HOST "/Zibilo/support-new-version/";
constexpr auto timeLimitMs = 3000L; // Closing the editor waits for the transfer.
constexpr std::size_t longestReply = 8192;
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

    auto status = 0L;

    return curl_easy_perform (curl) == CURLE_OK && curl_easy_getinfo (curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK
           && status >= 200 && status < 300;
}

std::optional<ReplyBuffer> fetch()
{
    if (curl_global_init (CURL_GLOBAL_ALL) != CURLE_OK)
        return std::nullopt;

    ReplyBuffer reply;
    auto* curl = curl_easy_init();
    const auto isComplete = curl != nullptr && download (curl, reply);

    curl_easy_cleanup (curl);
    curl_global_cleanup();
    return isComplete ? std::optional (std::move (reply)) : std::nullopt;
}

//== The three lines ===================================================================================================

struct Lines
{
    std::string version, update, notice;

    NewestVersionInfo toInfo() const { return { VersionChecker::getVersionIntFromString (version), update, notice }; }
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
Lines readCache (std::string_view text)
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

bool isFresh (const juce::File& cache)
{
    return cache.existsAsFile()
           && (juce::Time::getCurrentTime() - cache.getLastModificationTime()).inDays() <= cacheLifeInDays;
}
} // namespace

NewestVersionInfo VersionChecker::getNewestVersion()
{
    // It also keeps libcurl's global set-up from running twice at once.
    static std::mutex oneCheckAtATime;
    const std::scoped_lock lock (oneCheckAtATime);

    const auto cache = getVerCheckFile();

    if (isFresh (cache))
    {
        juce::MemoryBlock bytes;
        cache.loadFileAsData (bytes);
        return readCache ({ bytes.begin(), bytes.getSize() }).toInfo();
    }

    // An empty cache is a valid one, so after a failure the server is left alone for half a day too. Without a cache
    // the check still works, only more often.
    std::ignore = replaceFile (cache, "");
    const auto reply = fetch();

    if (! reply)
        return {};

    const auto lines = splitReply (*reply);
    std::ignore = replaceFile (cache, lines.version + "\r\n" + lines.update + "\r\n" + lines.notice);
    return lines.toInfo();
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
