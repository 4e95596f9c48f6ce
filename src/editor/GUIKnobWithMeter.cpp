/*
 * Fills a level ring over the finished knob, from a path that is rebuilt only when the level
 * changes.
 */
#include "editor/GUIKnobWithMeter.h"

#include "editor/Layout.h"
#include "editor/Palette.h"

void GUIKnobWithMeter::setMeterLevel (float level)
{
    constexpr auto defaultRingWidth = 0.03f;

    if (std::exchange (meterLevel, level) == level)
        return;

    // The ring's 0.03 and the band's margin of 0.05 scale alike, so they stay apart.
    meterPath = makeBand (meterLevel, 0.0f, defaultRingWidth * getMarginScale());
    repaint();
}

void GUIKnobWithMeter::paint (juce::Graphics& g)
{
    GUIKnob::paint (g);

    g.setColour (Palette::goldColour.withMultipliedLightness (0.85f).withAlpha (Palette::halfAlpha));
    g.fillPath (meterPath, unitSquareTo (*this));
}
