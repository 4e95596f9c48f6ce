#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An invisible strip by which a window without a title bar is dragged. It goes by the pointer's position on the
   screen, because the events' own positions shift as the window moves. Message thread only.
*/
class WindowDragger final : public juce::Component, private juce::Timer
{
public:
    explicit WindowDragger (juce::Component& windowToMove) : window (windowToMove) { setAlwaysOnTop (true); }

    void mouseDown (const juce::MouseEvent&) override
    {
        constexpr auto followPeriodMs = 100;

        offset = window.getPosition().toFloat() - getPointer();
        startTimer (followPeriodMs);
    }

    void mouseDrag (const juce::MouseEvent&) override { followPointer(); }
    void mouseUp (const juce::MouseEvent&) override { stopTimer(); }

private:
    static juce::Point<float> getPointer()
    {
        return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    }

    void timerCallback() override { followPointer(); }
    void followPointer() { window.setTopLeftPosition ((getPointer() + offset).toInt()); }

    juce::Component& window;
    juce::Point<float> offset;
};
