/*
 * Paints the two letters in the upper part of the button and lays a child button for copying over
 * the lower third. The bright letter and the copy caption both follow from isA, which showSlot
 * sets, so they cannot disagree.
 */
#include "editor/GUIABButton.h"

GUIABButton::GUIABButton (const CustomLookAndFeel& lookToUse) : LeavesKeysToHost ("abButton"), look (lookToUse)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    copyButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (copyButton);
    // Gives the copy button its first caption, which it would otherwise lack until the slot
    // changes.
    showSlot (isA);
}

void GUIABButton::showSlot (bool isSlotA)
{
    isA = isSlotA;
    copyButton.setButtonText (isA ? "copy to B" : "copy to A");
    repaint();
}

void GUIABButton::resized()
{
    copyButton.setBounds (0, 2 * getHeight() / 3, getWidth(), getHeight() / 3);
}

void GUIABButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto drawGlyph = [&] (const char* glyph, juce::Rectangle<int> area, bool isActive)
    {
        constexpr auto inactiveAlpha = 0.55f;

        g.setColour (juce::Colours::white.withAlpha (isActive ? 1.0f : inactiveAlpha));
        g.setFont ((isActive ? look.boldFont : look.regularFont).withHeight (0.4f * (float) getHeight()));
        g.drawText (glyph, area, juce::Justification::centred, false);
    };

    const auto letters = getLocalBounds().withTrimmedBottom (getHeight() / 3);
    const auto half = getWidth() / 2;

    drawGlyph ("A", letters.withTrimmedRight (half), isA);
    // The halves meet without overlapping: at a width of 81, A gets the first 41 pixels and B the
    // last 40.
    drawGlyph ("B", letters.withLeft (getWidth() - half), ! isA);
    drawGlyph ("/", letters, false);
}

void GUIABButton::CopyButton::paintButton (juce::Graphics& g, bool, bool)
{
    g.setColour (juce::Colours::white.withAlpha (Palette::halfAlpha));
    g.setFont (0.75f * (float) getHeight());
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, true);
}
