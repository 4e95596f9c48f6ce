#include "menu/Links.h"

#if JUCE_LINUX
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace
{
#if JUCE_LINUX
/** JUCE's own launcher pastes its argument into a shell command. */
void launch (const juce::String& target)
{
    auto argument = target.toStdString();

    if (const auto child = fork(); child != 0)
    {
        if (child > 0)
            waitpid (child, nullptr, 0);

        return;
    }

    // The child starts the program and ends at once. That leaves the host no process to wait for, and the program
    // neither the host's session nor its open devices.
    if (fork() == 0)
    {
        setsid();
        closefrom (STDERR_FILENO + 1);

        for (const auto* program : { "xdg-open", "x-www-browser", "firefox", "chromium" })
            execlp (program, program, argument.c_str(), nullptr);
    }

    _exit (0);
}
#else
void launch (const juce::String& target)
{
    juce::URL::createWithoutParsing (target).launchInDefaultBrowser();
}
#endif
} // namespace

juce::String getWebHost()
{
    return ZIBILO_WEB_HOST;
}

juce::String getSupportAddress()
{
    return getWebHost() + "/support";
}

void openSupportPage()
{
    openWebLink ("http://" + getSupportAddress());
}

void openWebLink (const juce::String& address)
{
    if (address.startsWithIgnoreCase ("http://") || address.startsWithIgnoreCase ("https://"))
        launch (address);
}

void openFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        launch (folder.getFullPathName());
}
