#include "processor/Enums.h"

#include "processor/ReplaceFile.h"

#include <array>
#include <mutex>

namespace
{
struct Key
{
    const char* name;
    const char* defaultValue;
};

constexpr std::array<Key, 2> keys { { { "uiscale", Enums::defaultUiScale }, { "checkforupdates", "1" } } };

std::recursive_mutex settingsLock;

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

std::vector<juce::String> readSettings()
{
    std::vector<juce::String> settings;

    for (const auto& key : keys)
        settings.emplace_back (key.defaultValue);

    const auto file = getSettingsFile();
    file.create();

    juce::StringArray lines;
    file.readLines (lines);

    for (const auto& line : lines)
        if (const auto fields = juce::StringArray::fromTokens (line, ":", ""); fields.size() == 2)
            for (std::size_t index = 0; index < keys.size(); ++index)
                if (fields[0] == keys[index].name)
                    settings[index] = fields[1];

    return settings;
}
} // namespace

std::vector<juce::String> Enums::getSettings()
{
    const std::scoped_lock lock (settingsLock);

    if (_settings.empty())
        _settings = readSettings();

    return _settings;
}

void Enums::setSetting (Setting index, const juce::String& value)
{
    // A setting that does not exist is not stored.
    if (index >= keys.size())
        return;

    const std::scoped_lock lock (settingsLock);

    getSettings();
    _settings[index] = value;

    juce::StringArray lines;

    for (std::size_t line = 0; line < keys.size(); ++line)
        lines.add (keys[line].name + (":" + _settings[line]));

    // After a failure the value still holds for this process, and the next change writes it again.
    std::ignore = replaceFile (getSettingsFile(), lines.joinIntoString ("\r\n").toStdString());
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
