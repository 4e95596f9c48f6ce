/*
 * Draws the cross at the image's own size, more opaque under the pointer than at rest.
 */
#include "menu/CloseButton.h"

#include <Resources.h>

CloseButton::CloseButton (juce::DialogWindow& windowToClose)
    : Button ("CloseButton"),
      image (juce::ImageFileFormat::loadFrom (Resources::close_png, Resources::close_pngSize)),
      window (windowToClose)
{
    // paintButton() draws unscaled from the corner, so the bounds have to match the image.
    setSize (image.getWidth(), image.getHeight());
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setAlwaysOnTop (true);
}

void CloseButton::paintButton (juce::Graphics& g, bool isOver, bool isDown)
{
    g.setOpacity (isOver ? 0.7f : isDown ? 0.3f : 0.4f);
    g.drawImageAt (image, 0, 0);
}
