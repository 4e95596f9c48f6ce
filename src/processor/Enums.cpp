#include "processor/Enums.h"

#include "processor/LockFile.h"
#include "processor/ReplaceFile.h"
#include "processor/SmallFile.h"
#include "processor/Utf8OrLatin1.h"

#include <algorithm>
#include <array>
#include <limits>
#include <mutex>
#include <optional>

#if ! JUCE_WINDOWS
#include <fcntl.h>
#include <unistd.h>
#endif

namespace
{
struct Key
{
    const char* name;
    const char* defaultValue;
};

constexpr std::array<Key, 2> keys { { { "uiscale", Enums::defaultUiScale }, { "checkforupdates", "1" } } };

/** Another process may rewrite the file at any time; within this one, a change is read, changed and written whole
    before the next call looks at the file.
*/
std::mutex settingsLock;

/** Longer than any change takes, so that a process is kept waiting only by one that holds the lock and hangs. */
constexpr std::chrono::milliseconds longestWaitForAnotherProcess { 1000 };

/** The file holds a few dozen bytes. Anything much larger is not a settings file. */
constexpr std::size_t longestSettingsFile = 64 * 1024;

/** Values that this process chose and could not write. They hold here until a write succeeds. */
std::array<std::optional<juce::String>, keys.size()> unwritten;

juce::File getMakerFolder (juce::File::SpecialLocationType location, const juce::String& subFolder)
{
    auto base = juce::File::getSpecialLocation (location);

#if JUCE_MAC
    if (base.getFileNameWithoutExtension() != "Application Support")
        base = base.getChildFile ("Application Support");
#endif

    const auto folder = base.getChildFile ("Veltrano").getChildFile (subFolder);

    if (subFolder.isNotEmpty())
        folder.createDirectory();

    return folder;
}

juce::File getSettingsFile()
{
    return Enums::getVeltranoUserFolder (Enums::productFolderName).getChildFile ("settings.txt");
}

/** Beside the settings, which are replaced by a rename: a lock on their own file would stay with the one replaced. */
constexpr auto lockFileName = ".settings.lock";

/** A text editor may have saved the file in UTF-16, with its byte-order mark, which JUCE reads safely. Anything else
    is UTF-8, with or without its mark, or Latin-1 where it is not: JUCE's reading of that trusts the bytes too far.
*/
juce::String decodeSettingsText (std::string_view text)
{
    constexpr std::string_view utf8Mark = "\xef\xbb\xbf";
    const auto isUtf16 = text.starts_with ("\xff\xfe") || text.starts_with ("\xfe\xff");

    if (! isUtf16)
        return Utf8OrLatin1::toString (text.substr (text.starts_with (utf8Mark) ? utf8Mark.size() : 0));

    // A lone surrogate would stand in the string as it is: read again, it is three Latin-1 characters.
    const auto size = std::min (text.size(), (std::size_t) std::numeric_limits<int>::max());
    return Utf8OrLatin1::toString (juce::String::createStringFromData (text.data(), (int) size).toStdString());
}

/** Makes an empty file where nothing at all stands. A link to nothing is left as it is: its file is made by a write. */
void createWhereNothingStands (const juce::File& file)
{
#if JUCE_WINDOWS
    file.create();
#else
    // With O_EXCL a link, even one to nothing, is never followed.
    if (const auto made = open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        made >= 0)
        close (made);
#endif
}

std::vector<juce::String> readSettings()
{
    const auto file = getSettingsFile();
    const auto [kind, read] = SmallFile::read (file, longestSettingsFile);

    if (kind == SmallFile::Kind::missing)
        createWhereNothingStands (file);

    auto settings = Enums::readSettingsText (kind == SmallFile::Kind::regular ? read.contents : std::string_view());

    for (std::size_t index = 0; index < keys.size(); ++index)
        if (unwritten[index])
            settings[index] = *unwritten[index];

    return settings;
}
} // namespace

std::vector<juce::String> Enums::getSettings()
{
    // Without the lock between processes: each writer replaces the file whole by a rename, so a reader sees one
    // version or the next, never part of one. The file is made only where nothing is, and never shortened.
    const std::scoped_lock lock (settingsLock);
    return readSettings();
}

std::vector<juce::String> Enums::readSettingsText (std::string_view text)
{
    std::vector<juce::String> settings;

    for (const auto& key : keys)
        settings.emplace_back (key.defaultValue);

    juce::StringArray lines;
    lines.addLines (decodeSettingsText (text));

    for (const auto& line : lines)
        if (const auto fields = juce::StringArray::fromTokens (line, ":", ""); fields.size() == 2)
            for (std::size_t index = 0; index < keys.size(); ++index)
                if (fields[0] == keys[index].name)
                    settings[index] = fields[1];

    return settings;
}

bool Enums::isUpdateCheckOn()
{
    return getSettings()[checkForUpdates].trim() == "1";
}

void Enums::setSetting (Setting index, const juce::String& value)
{
    // A setting that does not exist is not stored.
    if (index >= keys.size())
        return;

    const std::scoped_lock lock (settingsLock);

    // Between this reading and the writing, no other process that changes a setting writes the file. Where the lock
    // cannot be had, the change is made without it.
    const LockFile betweenProcesses (getSettingsFile().getParentDirectory(), lockFileName,
                                     longestWaitForAnotherProcess);

    // The other keys keep what the file holds now, which another process may have just written.
    auto settings = readSettings();
    settings[index] = value;
    unwritten[index] = value;

    juce::StringArray lines;

    for (std::size_t line = 0; line < keys.size(); ++line)
        lines.add (keys[line].name + (":" + settings[line]));

    // A link to nothing gets its file through the link, as any writer would make it: replaceFile() refuses such a
    // link. After a failure the value still holds for this process, and the next change writes it again.
    const auto file = getSettingsFile();

    if (file.isSymbolicLink() && ! file.exists())
        file.create();

    if (replaceFile (file, lines.joinIntoString ("\r\n").toStdString()))
        unwritten.fill (std::nullopt);
}

juce::File Enums::getVeltranoFolder (const juce::String& subFolder)
{
#if JUCE_WINDOWS
    return getMakerFolder (juce::File::commonApplicationDataDirectory, subFolder);
#else
    return getVeltranoUserFolder (subFolder);
#endif
}

juce::File Enums::getVeltranoUserFolder (const juce::String& subFolder)
{
    return getMakerFolder (juce::File::userApplicationDataDirectory, subFolder);
}

juce::File Enums::getPresetFolder()
{
    const auto folder = getVeltranoUserFolder (productFolderName).getChildFile ("Presets");
    folder.createDirectory();
    return folder;
}
