/*
 * Builds the mark once as a path of seven rounded bars in a unit square, which paint stretches to
 * the component's bounds.
 */
#include "editor/VeltranoLogo.h"

#include "editor/Layout.h"

VeltranoLogo::VeltranoLogo()
{
    constexpr std::array barHeights { 1.0f, 0.72f, 0.46f, 0.24f, 0.46f, 0.72f, 1.0f };
    constexpr auto barWidth = 0.093f;
    // Six pitches and one bar width add up to 1, so the last bar ends exactly at the square's
    // right edge.
    constexpr auto pitch = (1.0f - barWidth) / (barHeights.size() - 1);

    // The bars' ends are round at the proportions that the header gives the logo.
    constexpr auto aspect = 70.0f / 32.0f;

    for (std::size_t bar = 0; bar < barHeights.size(); ++bar)
        mark.addRoundedRectangle ((float) bar * pitch, (1.0f - barHeights[bar]) / 2.0f, barWidth, barHeights[bar],
                                  barWidth / 2.0f, aspect * barWidth / 2.0f);

    setSize (2, 2);
    setPaintingIsUnclipped (true);
}

void VeltranoLogo::paint (juce::Graphics& g)
{
    if (getWidth() <= 1 && getHeight() <= 1)
        return;

    g.setColour (fillColour);
    g.fillPath (mark, unitSquareTo (*this));
}
