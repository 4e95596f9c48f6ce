#pragma once

#include "editor/NormalisedSlider.h"

/** One edge of the frequency range: a slider that covers the whole control and draws nothing, and that takes the mouse
    only on the handle which the control draws for it. Message thread only.
*/
class GimpedSlider final : public NormalisedSlider
{
public:
    explicit GimpedSlider (std::function<juce::Rectangle<float>()> handleFinder)
        : NormalisedSlider (RotaryHorizontalVerticalDrag), getHandle (std::move (handleFinder))
    {}

    bool hitTest (int x, int y) override { return getHandle().contains ((float) x, (float) y); }
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override {}
    void resized() override { setMouseDragSensitivity (std::max (getWidth(), 1)); }

    const std::function<juce::Rectangle<float>()> getHandle;
};
