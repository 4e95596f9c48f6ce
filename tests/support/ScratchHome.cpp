#include "support/ScratchHome.h"

#include <cstdlib>
#include <fstream>

ScratchHome::ScratchHome()
{
    auto name = (std::filesystem::temp_directory_path() / "zibilo-XXXXXX").string();

    if (mkdtemp (name.data()) == nullptr)
        throw std::runtime_error ("cannot make a scratch home folder");

    setenv ("HOME", name.c_str(), 1);

    // Without a display JUCE tries ":0", which may be the user's.
    setenv ("DISPLAY", "none", 1);

    for (const auto* variable : { "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "WAYLAND_DISPLAY" })
        unsetenv (variable);

    // JUCE asks "which" for the desktop's file choosers. It is to find only those that a test stands in for.
    std::filesystem::create_directory (path() / "bin");
    setenv ("PATH", ((path() / "bin").string() + ":" + std::getenv ("PATH")).c_str(), 1);
    standInFor ("which", R"(test -x "$HOME/bin/$1")");
    standInFor ("xdg-open", R"(printf '%s\n' "$@" >> "$HOME/opened")");
}

ScratchHome::~ScratchHome()
{
    std::error_code ignored;
    std::filesystem::remove_all (path(), ignored);
}

std::filesystem::path ScratchHome::path()
{
    return std::getenv ("HOME");
}

void ScratchHome::standInFor (const std::string& program, const std::string& script)
{
    const auto file = path() / "bin" / program;
    std::ofstream (file) << "#!/bin/sh\n" << script << "\n";
    std::filesystem::permissions (file, std::filesystem::perms::owner_all);
}

void ScratchHome::writeUpdateCache (const std::string& contents)
{
    std::filesystem::create_directories (productFolder());
    std::ofstream (productFolder() / ".vercheck", std::ios::binary) << contents;
}
