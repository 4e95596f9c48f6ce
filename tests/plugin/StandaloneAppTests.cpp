#include "support/ScratchHome.h"
#include "support/Subprocess.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace
{
std::string contentsOf (const std::filesystem::path& path)
{
    std::ostringstream contents;
    contents << std::ifstream (path, std::ios::binary).rdbuf();
    return contents.str();
}

/** The window's id, once it is on the screen, or empty after a generous while. */
std::string awaitWindow (const char* name)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);

    while (std::chrono::steady_clock::now() < deadline)
    {
        if (const auto [exitCode, output] = Subprocess::run ({ "xdotool", "search", "--onlyvisible", "--name", name });
            exitCode == 0)
            return output.substr (0, output.find ('\n'));

        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }

    return {};
}
} // namespace

TEST (StandaloneApp, StartsFromAHostileSettingsFileWithItsDefaultsAndWritesAWholeFileOnClosing)
{
    ScratchHome::writeUpdateCache();
    startVirtualDisplay();

    // A device that discards what it plays, where the machine may have no sound card.
    std::ofstream (ScratchHome::path() / ".asoundrc") << "pcm.!default { type null }\n";

    // JUCE's parser never returns from this one.
    const auto settings = ScratchHome::path() / ".config/Zibilo.settings";
    std::filesystem::create_directories (settings.parent_path());
    std::ofstream (settings, std::ios::binary) << "<PROPERTIES><VALUE name=\"k\" val=\"&\xbb\xbb";

    Subprocess app ({ ZIBILO_STANDALONE_PROGRAM });
    const auto window = awaitWindow ("^Zibilo$");
    ASSERT_FALSE (window.empty());

    // The window's own close button, in its top right corner.
    const auto geometry = Subprocess::run ({ "xdotool", "getwindowgeometry", "--shell", window }).output;
    const auto field = [&geometry] (const char* name)
    {
        const auto at = geometry.find (std::string (name) + "=");
        return std::stoi (geometry.substr (at + std::strlen (name) + 1));
    };
    const auto x = field ("X") + field ("WIDTH") - 16, y = field ("Y") + 13;
    ASSERT_EQ (
        Subprocess::run ({ "xdotool", "mousemove", std::to_string (x), std::to_string (y), "click", "1" }).exitCode, 0);
    EXPECT_EQ (app.finish().exitCode, 0);

    // Written by the application from its defaults, and so safe for JUCE's parser.
    const auto written = juce::parseXML (juce::String::fromUTF8 (contentsOf (settings).c_str()));
    ASSERT_NE (written, nullptr);
    juce::StringArray names;

    for (const auto* value : written->getChildIterator())
        names.add (value->getStringAttribute ("name"));

    EXPECT_EQ (names, juce::StringArray ({ "filterState", "windowX", "windowY", "audioSetup", "shouldMuteInput" }));
    EXPECT_EQ (written->getChildByAttribute ("name", "shouldMuteInput")->getStringAttribute ("val"), "1");
}
