#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The cross that ends a modal window, on the press itself. Message thread only. */
class CloseButton final : public juce::Button
{
public:
    explicit CloseButton (juce::DialogWindow&);

    void mouseDown (const juce::MouseEvent&) override { window.exitModalState (0); }

private:
    void paintButton (juce::Graphics&, bool isOver, bool isDown) override;

    const juce::Image image;
    juce::DialogWindow& window;
};
