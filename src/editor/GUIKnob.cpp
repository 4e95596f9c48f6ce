/*
 * Builds the knob's shapes in the unit square and scales them only when painting, so a new size
 * needs no new paths. A change of value rebuilds the band and the pointer, while the rail changes
 * only with its thickness.
 */
#include "editor/GUIKnob.h"

#include "editor/Layout.h"
#include "editor/Palette.h"

namespace
{
constexpr auto radius = 0.5f;
constexpr juce::Point<float> centre { radius, radius };

/** Clockwise from 12 o'clock. Both ends of the range are at the bottom. */
float angleOf (float proportion)
{
    // 0 gives minus pi, 0.5 gives 12 o'clock and 1 gives pi.
    return proportion * juce::MathConstants<float>::twoPi - juce::MathConstants<float>::pi;
}
} // namespace

GUIKnob::GUIKnob (const juce::AudioProcessorParameter& parameter) : NormalisedSlider (RotaryHorizontalVerticalDrag)
{
    setDoubleClickReturnValue (true, parameter.getDefaultValue());
    // Also builds the paths for the first time; they are empty until then.
    setRailThickness (defaultThickness, defaultThickness);
}

juce::Path GUIKnob::makeBand (float proportion, float outerInset, float innerInset)
{
    const auto outer = radius - outerInset, inner = radius - innerInset;

    juce::Path band;
    band.addCentredArc (centre.x, centre.y, outer, outer, 0.0f, angleOf (0.0f), angleOf (proportion), true);
    // The inner arc runs backwards, so that the two arcs join into one closed outline.
    band.addCentredArc (centre.x, centre.y, inner, inner, 0.0f, angleOf (proportion), angleOf (0.0f), false);
    band.closeSubPath();
    return band;
}

void GUIKnob::setRailThickness (float outer, float inner)
{
    outerThickness = outer;
    innerThickness = inner;
    railPath = makeBand (1.0f, 0.0f, outerThickness);
    // The band and the pointer depend on the thickness too, so they are rebuilt although the value
    // is the same.
    valueChanged();
}

void GUIKnob::valueChanged()
{
    constexpr auto defaultMargin = 0.05f;
    valueArc = makeBand (getNormalised(), defaultMargin * getMarginScale(), outerThickness);

    // The pointer lies in the rail's hole.
    const auto pointAt = [this] (float railWidthsInwards)
    {
        return centre.getPointOnCircumference (radius - defaultMargin - railWidthsInwards * outerThickness,
                                               angleOf (getNormalised()));
    };

    // At the default thickness the line runs from 0.184 to 0.31 from the centre, inside the rail's
    // inner edge at 0.36.
    pointerLine = { pointAt (1.9f), pointAt (1.0f) };
}

void GUIKnob::paint (juce::Graphics& g)
{
    const juce::Graphics::ScopedSaveState savedState (g);
    g.addTransform (unitSquareTo (*this));

    g.setColour (Palette::darkerColour);
    g.fillPath (railPath);
    g.setColour (Palette::goldColour);
    g.fillPath (valueArc);

    juce::Path pointer;
    pointer.startNewSubPath (pointerLine.getStart());
    pointer.lineTo (pointerLine.getEnd());
    g.strokePath (pointer, { 0.175f * outerThickness, juce::PathStrokeType::beveled, juce::PathStrokeType::rounded });
}
