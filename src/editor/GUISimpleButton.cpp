/*
 * Draws the switch as a rounded face with a black outline and centred text. The face is orange
 * while the button is held down as well as while it is on.
 */
#include "editor/GUISimpleButton.h"

void GUISimpleButton::GUISimpleButtonLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                                const juce::Colour&, bool, bool isDown)
{
    // The margin leaves room for the outline, half of which falls outside the face.
    const auto face = button.getLocalBounds().reduced (1).toFloat();

    g.setColour (button.getToggleState() || isDown ? Palette::saturationColour : Palette::goldColour);
    g.fillRoundedRectangle (face, lineUnit);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (face, lineUnit, 1.0f);
}

void GUISimpleButton::GUISimpleButtonLNF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (Palette::darkerColour);
    // A button 26 pixels high gets a font of 16.
    g.setFont (std::round ((float) button.getHeight() * 8.0f / 13.0f));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, false);
}
