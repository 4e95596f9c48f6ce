/*
 * Draws an on/off switch on top of a slider and flips it on each press. The slider's value is the
 * whole state: isOn() splits it at 0.5, for the drawing and for the next press alike.
 */
#include "editor/GUILookAheadSwitch.h"

GUILookAheadSwitch::GUILookAheadSwitch (const CustomLookAndFeel& lookToUse)
    : NormalisedSlider (LinearHorizontal), look (lookToUse)
{
    // The wheel could leave values between 0 and 1.
    setScrollWheelEnabled (false);
}

void GUILookAheadSwitch::mouseDown (const juce::MouseEvent&)
{
    // At once, or the binding's timer could put the old value back before the binding has heard of the new one.
    setValue (isOn() ? 0.0 : 1.0, juce::sendNotificationSync);
}

void GUILookAheadSwitch::paint (juce::Graphics& g)
{
    const auto cornerSize = 1.85f * look.lineUnit;
    const auto width = (float) getWidth();
    const auto track = getLocalBounds().toFloat().reduced (cornerSize / 2.0f);
    // With a width of 100 and a corner of 4 the thumb is 41 wide. The floor of 0 keeps a tiny
    // switch from a negative width.
    const auto thumbAtLeft = track.withWidth (std::max (0.0f, 0.45f * width - cornerSize));
    const auto thumb = isOn() ? thumbAtLeft.withRightX (width) : thumbAtLeft;

    g.setColour (isOn() ? Palette::goldColour.withAlpha (0.65f) : Palette::darkerColour);
    g.fillRoundedRectangle (track, cornerSize);
    g.setColour (Palette::goldColour);
    g.fillRoundedRectangle (thumb, cornerSize);

    if (isOn())
    {
        g.setColour (Palette::darkColour.withAlpha (0.6f));
        g.drawRoundedRectangle (thumb.expanded (1.0f), cornerSize, 0.5f);
    }
}
