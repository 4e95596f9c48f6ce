#pragma once

#include "editor/NormalisedSlider.h"

/** A vertical fader with a scale beside it. It takes the mouse for its slider, so that a press on the thumb never makes
    the value jump and a drag moves the value relative to the pointer. Message thread only.
*/
class GUIFader : public juce::Component, public juce::SettableTooltipClient, protected juce::Timer
{
public:
    /** The slider is on the left and the scale on the right, unless mirrored. */
    GUIFader (juce::Range<int> scaleRange, bool mirrored);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Makes a double-click on a caption act as one on its control. Both must outlive it. */
    class LabelDoubleClick final : private juce::MouseListener
    {
    public:
        LabelDoubleClick (juce::Component& label, juce::Component& target);
        ~LabelDoubleClick() override { label.removeMouseListener (this); }

    private:
        void mouseDown (const juce::MouseEvent&) override;

        juce::Component& label;
        juce::Component& target;
        juce::uint32 lastClickTime = 0;
    };

    const juce::Range<int> scaleRange;
    NormalisedSlider slider { juce::Slider::LinearBarVertical };

protected:
    void timerCallback() override { repaint(); }

    const bool mirrored;

private:
    juce::Rectangle<float> getThumbArea() const;

    /** How far the thumb moves over the whole range. */
    float getTravel() const { return (float) getHeight() - getThumbArea().getHeight(); }

    /** The slider's own drag is the fader's, so that every value it sends lies inside the drag's gesture. */
    bool isDragging() const { return slider.getThumbBeingDragged() >= 0; }

    juce::Point<float> lastMousePosition;
};
