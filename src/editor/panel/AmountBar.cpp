/*
 * Paints the bar afresh from the normalised value, the bounds and the look's size reference, and
 * stores no geometry.
 */
#include "editor/panel/AmountBar.h"

AmountBar::AmountBar (juce::Colour colourToUse, OffAt end, const CustomLookAndFeel& lookToUse)
    : PanelSlider (LinearHorizontal, lookToUse), colour (colourToUse), offAt (end)
{
    setDoubleClickReturnValue (true, offAt == OffAt::left ? 0.0 : 1.0);
}

void AmountBar::paint (juce::Graphics& g)
{
    const auto cornerSize = getPanelCornerSize (look);
    const auto area = getLocalBounds().toFloat();
    const auto handleWidth = 0.02f * look.sizeReference;
    // The handle travels the width less its own, so it stays inside at both ends: 200 wide with a
    // handle of 10, a value of 0.5 puts its left edge at 95.
    const auto handle = area.withX ((area.getWidth() - handleWidth) * getNormalised()).withWidth (handleWidth);
    const auto edge = std::floor (handle.getCentreX());

    fillWell (g, *this, look);
    g.setColour (colour.withAlpha (Palette::halfAlpha));
    g.fillRoundedRectangle (offAt == OffAt::left ? area.withRight (edge) : area.withLeft (edge), cornerSize);
    g.setColour (colour);
    g.fillRoundedRectangle (handle, cornerSize);
}
