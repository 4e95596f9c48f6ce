/*
 * Lays out a caption, a switch and the switch's state as text inside a rounded gold frame, in
 * design units that resized() turns into pixels.
 */
#include "editor/GUILookAheadBox.h"

#include "editor/Layout.h"

GUILookAheadBox::GUILookAheadBox (juce::AudioProcessorParameter& parameter, const CustomLookAndFeel& lookToUse)
    : lookaheadSwitch (lookToUse), valueLabel (parameter, lookaheadSwitch), look (lookToUse)
{
    makeCentred (caption, Palette::goldColour);
    // Clicks go through the text, so a double-click on it opens no box for typing.
    valueLabel.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (caption);
    addAndMakeVisible (valueLabel);
    addAndMakeVisible (lookaheadSwitch);
}

void GUILookAheadBox::paint (juce::Graphics& g)
{
    const auto unit = look.lineUnit;

    g.setColour (Palette::goldColour);
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.3f * unit), 0.6f * unit, 0.5f * unit);
}

void GUILookAheadBox::resized()
{
    // At 218 pixels wide, twice the design, the switch starts at x = 28 and is 94 wide.
    const DesignScale scale { designWidth, designHeight, (float) getWidth(), (float) getHeight() };

    caption.setFont (look.getScaledFont (40));
    caption.setBounds (scale ({ 0, 36, designWidth, 19 }));
    lookaheadSwitch.setBounds (scale ({ 14, 66, 47, 32 }));
    valueLabel.setFont (look.getScaledFont (36));
    valueLabel.setBounds (scale ({ 62, 67, 43, 29 }));
}
