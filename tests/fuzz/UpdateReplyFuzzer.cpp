// Feeds the update check's readers any bytes: as the server's reply and as the cache file. The texts that come out
// must be UTF-8, since the About window hands them to JUCE's strings.

#include "FuzzTarget.h"
#include "menu/VersionChecker.h"
#include "processor/Utf8OrLatin1.h"

namespace
{
void use (const NewestVersionInfo& info)
{
    for (const auto* text : { &info.updateText, &info.noticeText })
    {
        // Well-formed UTF-8 comes back from a strict reading as it went in.
        if (Utf8OrLatin1::toUtf8 (*text) != *text)
            __builtin_trap();

        std::ignore = juce::String::createStringFromData (text->data(), (int) text->size());
    }

    std::ignore = VersionChecker::toVersionString (info.versionNumber);
    std::ignore = VersionChecker::isNewer (info.versionNumber);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes (reinterpret_cast<const char*> (data), size);

    use (VersionChecker::readReply (bytes));
    use (VersionChecker::readCache (bytes));
    std::ignore = VersionChecker::getVersionIntFromString (bytes);

    return 0;
}
