#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An invisible click area, for something that its parent draws. Message thread only. */
class BlankButton final : public juce::Button
{
public:
    BlankButton() : Button ("BlankButton") { setMouseCursor (juce::MouseCursor::PointingHandCursor); }

private:
    void paintButton (juce::Graphics&, bool, bool) override {}
};
