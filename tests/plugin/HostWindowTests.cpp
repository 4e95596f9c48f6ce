#include "host/HostedPlugin.h"
#include "support/EditLog.h"
#include "support/SilentPort.h"
#include "support/StalledLookup.h"
#include "support/WithDisplay.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
struct InAHost : WithDisplay
{
    void load()
    {
        plugin.emplace (juce::File (ZIBILO_VST3_BUNDLE));
        plugin->prepare (48000.0, 2);
        window.emplace (plugin->getInstance());
    }

    void unload()
    {
        window.reset();
        plugin.reset();

        // JUCE's hosting code holds on to a plug-in's library until it shuts down.
        restartJuce();
    }

    static bool isLoaded()
    {
        const auto library =
            juce::File (ZIBILO_VST3_BUNDLE).findChildFiles (juce::File::findFiles, true, "*.so").getFirst();
        auto* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);
        return handle != nullptr && dlclose (handle) == 0;
    }

    /** A point on the screen, given in the editor's design units. */
    Point at (float x, float y) const { return on (*window->editor, x / 738.0f, y / 1046.0f); }

    std::string textOf (const char* id) const
    {
        return plugin->getParameter (id).getCurrentValueAsText().toStdString();
    }
    std::size_t indexOf (const char* id) const { return (std::size_t) plugin->getParameter (id).getParameterIndex(); }

    /** Goes down the menu by keys, which pass over separators and disabled items. */
    void chooseFromMenu (int itemsFromBottom, const std::vector<const char*>& thenKeys = {})
    {
        click (at (668, 50));

        for (int i = 0; i < itemsFromBottom; ++i)
            key ("Up");

        for (const auto* name : thenKeys)
            key (name);

        key ("Return");
    }

    void chooseFromTopOfMenu (int item)
    {
        click (at (668, 50));

        for (int i = 0; i < item; ++i)
            key ("Down");

        key ("Return");
    }

    static bool isOnScreen (const char* windowName)
    {
        return Subprocess::run ({ "xdotool", "search", "--onlyvisible", "--name", windowName }).exitCode == 0;
    }

    std::optional<HostedPlugin> plugin;
    std::optional<EditorWindow> window;
};

/** Where the keyboard focus is when the user double-clicks a value, and how soon the keys follow. */
struct FocusOrder
{
    enum
    {
        hostsWindow,        ///< The plug-in has never had it.
        takenByHost,        ///< The plug-in had it, and the host took it for its own window.
        takenFromButton,    ///< As before, with a button of the plug-in's holding it.
        takenBetweenClicks, ///< The host takes it between the double-click's two presses.
        plugInsWindow       ///< The plug-in has it.
    } before;

    int msBeforeTyping;
};

struct TypingInAHost : InAHost
{
    static constexpr FocusOrder orders[] { { FocusOrder::hostsWindow, 0 },     { FocusOrder::hostsWindow, 1000 },
                                           { FocusOrder::takenByHost, 0 },     { FocusOrder::takenByHost, 1000 },
                                           { FocusOrder::takenFromButton, 0 }, { FocusOrder::takenBetweenClicks, 0 },
                                           { FocusOrder::plugInsWindow, 0 },   { FocusOrder::plugInsWindow, 1000 } };

    /** As the host does when its own window is clicked: the focus goes to the window, not into the plug-in. */
    void focusHostsWindow()
    {
        const auto id = std::to_string ((juce::pointer_sized_uint) window->getPeer()->getNativeHandle());
        const auto [exitCode, output] = Subprocess::run ({ "xdotool", "windowfocus", "--sync", id });
        ASSERT_EQ (exitCode, 0) << output;
        deliverMessages();
    }

    void pressOnce()
    {
        ASSERT_EQ (Subprocess::run ({ "xdotool", "click", "1" }).exitCode, 0);
        deliverMessages();
    }

    /** The keys are meant to come late here, so this waits for a time and not for a condition. */
    static void pause (int ms)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        EXPECT_TRUE (waitUntil ([end] { return juce::Time::getMillisecondCounter() >= end; }));
    }

    /** Sets the focus up by the order, double-clicks the place (in design units) and types the text, and expects the
        host to hear this of it: each edited parameter's name and value, and its gestures as EditLog writes them.
    */
    void typeAfter (
        const FocusOrder& order, juce::Point<float> designPlace, const std::string& text, const std::string& expected,
        const std::function<void()>& beforeDoubleClick = [] {}, int attemptsLeft = 3)
    {
        load();
        const auto place = at (designPlace.x, designPlace.y);
        std::optional<EditLog> log (plugin->getInstance());
        const auto emptyPlace = at (400, 60);

        if (order.before == FocusOrder::takenFromButton)
            click (at (587, 82)); // Copy to B.
        else if (order.before == FocusOrder::takenByHost || order.before == FocusOrder::plugInsWindow)
            click (emptyPlace);

        if (order.before != FocusOrder::takenBetweenClicks && order.before != FocusOrder::plugInsWindow)
            focusHostsWindow();

        beforeDoubleClick();

        if (order.before == FocusOrder::takenBetweenClicks)
        {
            moveTo (place);
            const auto firstPress = juce::Time::getMillisecondCounter();
            pressOnce();
            focusHostsWindow();
            pressOnce();

            // On a loaded machine the host's taking the focus can outlast a double-click, and then the two presses
            // were two clicks: that order did not happen, so it is tried again.
            if (juce::Time::getMillisecondCounter() - firstPress
                    >= (juce::uint32) juce::MouseEvent::getDoubleClickTimeout()
                && attemptsLeft > 0)
            {
                log.reset();
                unload();
                return typeAfter (order, designPlace, text, expected, beforeDoubleClick, attemptsLeft - 1);
            }
        }
        else
        {
            doubleClick (place);
        }

        pause (order.msBeforeTyping);
        enter (text);

        const auto heard = [&]
        {
            const auto& parameters = plugin->getInstance().getParameters();
            juce::StringArray edits;

            for (auto* parameter : parameters)
                if (const auto gestures = log->of ((std::size_t) parameter->getParameterIndex()); ! gestures.empty())
                    edits.add (parameter->getName (32) + " " + parameter->getCurrentValueAsText() + " " + gestures);

            return edits.joinIntoString (", ").toStdString();
        };

        EXPECT_SOON (heard() == expected) << "the host heard \"" << heard() << "\"";
        log.reset();
        unload();
    }
};
} // namespace

TEST_F (InAHost, EditsArriveInsideBalancedGestures)
{
    load();
    EditLog log (plugin->getInstance());
    click (at (587, 82)); // Copy to B.

    drag (at (112, 680), { 0, -50 });
    EXPECT_EQ (textOf ("ratio"), "6.8");

    doubleClick (at (369, 306));
    enter ("33");
    EXPECT_SOON (textOf ("thresh") == "-33.0");

    drag (at (567, 868), { -30, 0 });
    EXPECT_EQ (textOf ("freqLo") + " to " + textOf ("freqHi"), "2.8 to 5.7");

    click (at (587, 48)); // Switch to B.
    EXPECT_EQ (textOf ("ratio") + ", " + textOf ("thresh") + ", " + textOf ("freqLo") + " to " + textOf ("freqHi"),
               "5.0, -20.0, 5.0 to 10.0");

    for (const auto* id : { "ratio", "thresh", "freqLo", "freqHi" })
        EXPECT_EQ (log.of (indexOf (id)), "(=)(=)") << id;

    EXPECT_EQ (log.numEditedParameters(), 4u);
}

TEST_F (InAHost, CanBeUnloadedAgainAndAgainWhateverIsOpen)
{
    const std::function<void()> openers[] { [] {}, [&] { click (at (668, 50)); }, [&] { chooseFromMenu (2); },
                                            [&] { chooseFromMenu (5); } };

    for (int round = 0; round < 3; ++round)
    {
        for (const auto& open : openers)
        {
            load();
            open();
            unload();

            ASSERT_FALSE (isLoaded());
            deliverMessages();
        }
    }
}

TEST_F (InAHost, CanBeUnloadedDuringAnUpdateCheck)
{
    const SilentPort proxy;
    setenv ("https_proxy", ("http://127.0.0.1:" + std::to_string (proxy.number)).c_str(), 1);
    unsetenv ("no_proxy");
    unsetenv ("NO_PROXY");

    load();
    std::filesystem::remove (ScratchHome::productFolder() / ".vercheck");
    chooseFromMenu (2); // About.
    ASSERT_SOON (proxy.hasCaller());

    unload();
    EXPECT_FALSE (isLoaded());

    // Had the check been left running, it would still be connected, and would crash on returning.
    const auto connection = accept (proxy.listener, nullptr, nullptr);
    char request[1024];
    EXPECT_GT (recv (connection, request, sizeof (request), MSG_DONTWAIT), 0);
    EXPECT_EQ (recv (connection, request, sizeof (request), MSG_DONTWAIT), 0);
    close (connection);
}

TEST_F (InAHost, UnloadsWithinTheChecksTimeLimitWhileANameLookupStalls)
{
    std::optional<StalledLookup> stalled (std::in_place);

    // The window's check and the About window's.
    std::filesystem::remove (ScratchHome::productFolder() / ".vercheck");
    load();
    chooseFromMenu (2);
    ASSERT_SOON (isOnScreen ("About Zibilo") && StalledLookup::numWaiting() == 1);

    const auto start = std::chrono::steady_clock::now();
    unload();
    EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(), 3.5);
    EXPECT_FALSE (isLoaded());

    // The lookup now returns into a thread that has been left to it. Had that thread been running the plug-in's code,
    // or a library that went with it, it would crash the process before it ends.
    stalled.reset();
    EXPECT_SOON (StalledLookup::numThreadsEnded() == 1);
}

TEST_F (InAHost, KeepsPresetsThroughItsMenuAndTellsTheHost)
{
    // From the bottom of the menu, once a preset is current.
    constexpr auto about = 2, scale = 3, defaults = 4, saveAs = 6, update = 7, presets = 8;
    constexpr auto undo = 1, redo = 2;

    const auto folder = ScratchHome::productFolder() / "Presets";
    const juce::File file ((folder / "Mine.zblopreset").string());
    ScratchHome::standInFor ("zenity", "echo '" + (folder / "Mine").string() + "'");
    load();

    // As a host does when it opens a project. Undo goes back no further than the first state that is loaded.
    juce::MemoryBlock project;
    plugin->getInstance().getStateInformation (project);
    plugin->getInstance().setStateInformation (project.getData(), (int) project.getSize());

    chooseFromMenu (saveAs);
    ASSERT_SOON (file.existsAsFile());

    const auto changeRatio = [&]
    {
        drag (at (112, 680), { 0, -50 });
        ASSERT_EQ (textOf ("ratio"), "6.8");
    };
    const auto loadFromList = [&] { chooseFromMenu (presets, { "Right" }); };

    changeRatio();
    loadFromList();
    EXPECT_SOON (textOf ("ratio") == "5.0");

    chooseFromTopOfMenu (undo);
    EXPECT_SOON (textOf ("ratio") == "6.8");
    chooseFromTopOfMenu (redo);
    EXPECT_SOON (textOf ("ratio") == "5.0");

    const auto saved = file.loadFileAsString();
    changeRatio();
    chooseFromMenu (update);
    EXPECT_SOON (file.loadFileAsString() != saved);

    chooseFromMenu (defaults);
    EXPECT_SOON (textOf ("ratio") == "5.0");
    loadFromList();
    EXPECT_SOON (textOf ("ratio") == "6.8");

    chooseFromMenu (scale, { "Right" });
    EXPECT_SOON (window->editor->getWidth() == 307);

    chooseFromMenu (about);
    ASSERT_SOON (isOnScreen ("About Zibilo"));
    key ("Escape");
    EXPECT_SOON (! isOnScreen ("About Zibilo"));
}

TEST_F (TypingInAHost, ValuesTypedUnderAKnobArriveWhereverTheFocusWas)
{
    for (const auto& order : orders)
    {
        SCOPED_TRACE (testing::Message() << "order " << (int) order.before << ", " << order.msBeforeTyping << " ms");
        typeAfter (order, { 369, 306 }, "33", "Processing -33.0 (=)");
    }
}

TEST_F (TypingInAHost, ValuesTypedIntoThePopupArriveWhereverTheFocusWas)
{
    // The pointer rests on the output fader's thumb, then goes to the popup beside it.
    const auto showPopup = [this]
    {
        moveTo (at (76, 365));
        moveTo (at (146, 369));
    };

    for (const auto& order : orders)
    {
        SCOPED_TRACE (testing::Message() << "order " << (int) order.before << ", " << order.msBeforeTyping << " ms");
        typeAfter (order, { 146, 369 }, "12", "Output 12.0 (=)", showPopup);
    }
}
