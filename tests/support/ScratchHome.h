#pragma once

#include <filesystem>

/** Points HOME at a new, empty folder for as long as it lives, and cuts the process off from the user's display and
   desktop. What would have opened in a browser is listed in the file "opened". Make one before JUCE starts.
*/
class ScratchHome
{
public:
    ScratchHome();
    ~ScratchHome();

    static std::filesystem::path path();

    /** Where the plug-in keeps its settings, its presets and its update cache. Not created here. */
    static std::filesystem::path productFolder() { return path() / ".config/Veltrano/Zibilo"; }

    /** Makes a shell script the program of that name for this process and those that it starts. */
    static void standInFor (const std::string& program, const std::string& script);

    /** Writes a fresh update cache, with which the plug-in asks no server. */
    static void writeUpdateCache (const std::string& contents = {});
};
