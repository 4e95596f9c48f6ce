#pragma once

#include "support/ScratchHome.h"
#include "support/Subprocess.h"
#include "support/VirtualDisplay.h"
#include "support/WithJuce.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** A window can take the focus only once the window manager has put it on the screen. */
inline void awaitOnScreen (juce::Component& window)
{
    EXPECT_SOON ((window.getPeer()->grabFocus(), window.getPeer()->isFocused()));
    deliverMessages();
}

/** A host's window with a processor's editor in it. It has no frame, whose size JUCE would learn only late. */
class EditorWindow final : public juce::Component
{
public:
    explicit EditorWindow (juce::AudioProcessor& processorToShow, int x = 100)
        : processor (processorToShow), editor (processor.createEditorIfNeeded())
    {
        addAndMakeVisible (*editor);
        setBounds (editor->getLocalBounds().withPosition (x, 50));
        addToDesktop (0);
        setVisible (true);

        awaitOnScreen (*this);
    }

    ~EditorWindow() override { processor.editorBeingDeleted (editor.get()); }

    juce::AudioProcessor& processor;
    const std::unique_ptr<juce::AudioProcessorEditor> editor;
};

struct DisplayBeforeJuce
{
    DisplayBeforeJuce()
    {
        ScratchHome::writeUpdateCache();
        startVirtualDisplay();
    }
};

/** A test with a screen, and with real mouse and key events from xdotool. Each returns once its events are handled. */
class WithDisplay : private DisplayBeforeJuce, public WithJuce
{
protected:
    using Point = juce::Point<int>;

    /** A point on the screen, given as proportions of a component. */
    static Point on (const juce::Component& component, float x = 0.5f, float y = 0.5f)
    {
        return component.getScreenBounds().getRelativePoint (x, y);
    }

    void moveTo (Point point) { xdotool ({ "mousemove", std::to_string (point.x), std::to_string (point.y) }); }

    void press (Point point)
    {
        approach (point);
        xdotool ({ "mousedown", "1" });
    }

    void release() { xdotool ({ "mouseup", "1" }); }

    void click (Point point, const char* button = "1")
    {
        approach (point);
        xdotool ({ "click", "--delay", "1", button });
    }

    void doubleClick (Point point)
    {
        approach (point);
        xdotool ({ "click", "--repeat", "2", "--delay", "1", "1" });
    }

    void drag (Point from, Point by)
    {
        press (from);
        moveTo (from + by / 2);
        moveTo (from + by);
        release();
    }

    void type (const std::string& text) { xdotool ({ "type", "--delay", "1", "--", text }); }
    void key (const char* name) { xdotool ({ "key", "--delay", "1", name }); }

    void enter (const std::string& text)
    {
        type (text);
        key ("Return");
    }

private:
    /** Two presses in one place make a double-click unless enough time lies between them. */
    void approach (Point point)
    {
        const auto apart = juce::RelativeTime::milliseconds (juce::MouseEvent::getDoubleClickTimeout() + 100);

        if (std::exchange (lastPress, point).getDistanceFrom (point) < 16)
        {
            EXPECT_SOON (juce::Time::getCurrentTime() > lastEventTime + apart);
        }

        moveTo (point);
    }

    void xdotool (std::vector<std::string> arguments)
    {
        arguments.insert (arguments.begin(), "xdotool");
        const auto [exitCode, output] = Subprocess::run (arguments);
        ASSERT_EQ (exitCode, 0) << output;
        lastEventTime = juce::Time::getCurrentTime();

        // The events are in our connection by now. Handling them can post messages, and those more.
        for (int round = 0; round < 3; ++round)
            deliverMessages();
    }

    Point lastPress;
    juce::Time lastEventTime;
};
