#pragma once

#include "editor/NormalisedSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** A rotary control: a rail, a band along it that grows clockwise from the bottom, and a pointer, all worked out in the
    unit square. A double-click or an Alt-click returns it to its parameter's default. Message thread only.
*/
class GUIKnob : public NormalisedSlider
{
public:
    explicit GUIKnob (const juce::AudioProcessorParameter&);

    /** The rail's width, and the measure of the margin outside the value's band; both as fractions of the knob. */
    void setRailThickness (float outer, float inner);

    void valueChanged() override;
    void paint (juce::Graphics&) override;

    static constexpr float defaultThickness = 0.14f;

protected:
    /** The part of a ring from the bottom clockwise over a proportion of the circle. Insets count from the outer edge.
     */
    static juce::Path makeBand (float proportion, float outerInset, float innerInset);

    /** The margin outside the value's band, as a multiple of the default one. */
    float getMarginScale() const { return innerThickness / defaultThickness; }

private:
    float outerThickness = defaultThickness;
    float innerThickness = defaultThickness;
    juce::Path railPath, valueArc;
    juce::Line<float> pointerLine;
};
