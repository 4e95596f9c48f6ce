#pragma once

#include <juce_core/juce_core.h>

#include <string_view>
#include <vector>

/** The user's settings, which all instances in a process share, and the data folders. Any thread. Nothing here reports
    a failure: a setting that cannot be read has its default, and a folder that cannot be made is still named.
*/
class Enums
{
public:
    Enums() = delete;

    /** The settings' indices, in the order of the file's lines. */
    enum Setting : std::size_t
    {
        uiScale,
        checkForUpdates
    };

    static constexpr auto defaultUiScale = "0.65";

    /** Reads the file as it is now. What is not a small regular file leaves the defaults in effect. Where nothing
        stands, an empty file is made; nothing else on disk is changed, not even the file that a link to nothing names.
    */
    static std::vector<juce::String> getSettings();

    /** Rewrites the file with this one value changed, and the others as the file holds them now. Processes that
        change settings at the same time take turns, so that none undoes another's change.
    */
    static void setSetting (Setting index, const juce::String& value);

    /** The settings that a file's text holds: the defaults, then the value of each known key's line. */
    static std::vector<juce::String> readSettingsText (std::string_view text);

    /** The update switch is on when its value, without the white space around it, is "1". */
    static bool isUpdateCheckOn();

    /** The maker's folder for all users, or a sub-folder of it, which is created if it is missing. */
    static juce::File getVeltranoFolder (const juce::String& subFolder);

    /** The same for this user. The two differ on Windows only. */
    static juce::File getVeltranoUserFolder (const juce::String& subFolder);

    /** Created if it is missing. */
    static juce::File getPresetFolder();

    static constexpr auto productFolderName = "Zibilo";

    /** Without the dot. */
    static inline const juce::String presetFileExtension { "zblopreset" };
};
