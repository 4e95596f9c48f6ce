/*
 * Maps orders 0 to 4 onto the slider's range of 0 to 1 and back, shown as 1X to 16X.
 */
#include "editor/panel/GUIVarion_Quality.h"

#include "editor/ShowMenu.h"

namespace
{
constexpr auto highestOrder = 4;

juce::String nameOf (int order)
{
    return juce::String (1 << order) + "X";
}
} // namespace

void GUIVarion_Quality::mouseDown (const juce::MouseEvent&)
{
    juce::PopupMenu menu;

    for (int order = 0; order <= highestOrder; ++order)
        menu.addItem (nameOf (order), [this, order] { choose ((float) order / highestOrder); });

    showMenu (menu, *this);
}

void GUIVarion_Quality::paint (juce::Graphics& g)
{
    // Each order owns a fifth of the range: 0.5 gives 2.5, thus 4X; 1.0 gives 5, hence the cap.
    paintWellWithText (g, nameOf (std::min ((int) (getValue() * (highestOrder + 1)), highestOrder)));
}
