#include "support/VirtualDisplay.h"

#include "support/ScratchHome.h"
#include "support/Subprocess.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>

namespace
{
struct VirtualDisplay
{
    VirtualDisplay()
    {
        // The server picks a free display, and prints its number once it takes connections.
        const auto number = server.readLine();

        if (number.empty())
            throw std::runtime_error ("cannot start Xvfb");

        setenv ("DISPLAY", (":" + number).c_str(), 1);

        // Without a window manager JUCE's windows get no focus, and can die of a missing atom. This one is given a
        // single mouse binding, because with its usual ones it takes every click first and hands it on late.
        const auto configuration = ScratchHome::path() / "openbox.xml";

        std::ofstream (configuration)
            << R"(<openbox_config xmlns="http://openbox.org/3.4/rc"><mouse><context name="Close">
            <mousebind button="Left" action="Click"><action name="Close"/></mousebind></context></mouse></openbox_config>)";

        windowManager.emplace (std::vector<std::string> {
            "sh", "-c", "exec openbox --config-file \"$0\" --startup 'echo ready' 2>/dev/null", configuration });

        if (windowManager->readLine() != "ready")
            throw std::runtime_error ("cannot start openbox");
    }

    Subprocess server {
        { "sh", "-c", "exec Xvfb -displayfd 1 -noreset -nolisten tcp -dpi 96 -screen 0 1400x1200x24 2>/dev/null" }
    };
    std::optional<Subprocess> windowManager;
};
} // namespace

void startVirtualDisplay()
{
    static const VirtualDisplay display;
}
