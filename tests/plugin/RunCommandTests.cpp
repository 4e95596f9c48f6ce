#include "support/ScratchHome.h"
#include "support/Subprocess.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
const std::string sourceFolder = ZIBILO_SOURCE_DIR;
}

TEST (RunCommand, RefusesToOpenAWindowWithoutADisplay)
{
    const struct
    {
        const char* setting;
        std::string complaint;
    } cases[] {
        { "-u DISPLAY", "none is set (DISPLAY is empty)" },
        { "DISPLAY=", "none is set (DISPLAY is empty)" },
        { "DISPLAY=none", "DISPLAY is \"none\", which names none" },
        { "DISPLAY=:987", "DISPLAY is :987, but no X server listens at /tmp/.X11-unix/X987" },
    };

    for (const auto& [setting, complaint] : cases)
    {
        // The setting stands unquoted, so that "-u DISPLAY" splits into an option and its
        // argument. The source folder arrives as $0.
        const auto [exitCode, output] = Subprocess::run (
            { "sh", "-c", "exec env " + std::string (setting) + " \"$0\"/run --window", sourceFolder });
        EXPECT_EQ (exitCode, 2) << setting;
        EXPECT_EQ (output, "./run --window needs a display: " + complaint + "\n");
    }
}

TEST (RunCommand, SaysHowManyPackagesItInstallsAndShowsTheProgress)
{
    ScratchHome::standInFor ("dpkg-query", "exit 1");
    ScratchHome::standInFor ("sudo", R"(exec "$@")");
    // The simulation names three packages for the two asked for, hence the 3 below; its Conf line
    // does not count.
    ScratchHome::standInFor ("apt-get", R"(
        case "$*" in
            update) echo "Hit:1 stable InRelease" ;;
            *--simulate*) printf 'Inst libtool (1 stable)\nInst tool (1 stable)\nInst other (1 stable)\nConf tool\n' ;;
            install*) echo "Setting up tool (1) ..." ;;
        esac)");

    const auto [exitCode, output] = Subprocess::run (
        { "bash", "-c", "set -euo pipefail; source \"$0\"/scripts/common.sh; install_packages tool other",
          sourceFolder });

    EXPECT_EQ (exitCode, 0) << output;
    EXPECT_EQ (output, "Missing tool other: reading the package lists\n"
                       "Installing 3 packages: those and what they need\n"
                       "Setting up tool (1) ...\n");
}
