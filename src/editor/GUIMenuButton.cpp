/*
 * Draws a menu button and, on its parent, a dot that marks a known update. The dot's existence
 * records the update and its visibility only the mark, so hiding it forgets nothing.
 */
#include "editor/GUIMenuButton.h"

#include "editor/Layout.h"
#include "editor/Palette.h"

GUIMenuButton::GUIMenuButton() : LeavesKeysToHost ("menuButton")
{
    // On a button 24 pixels high the bars start at 0, 9 and 18 and are 5 high, with gaps of 4.
    for (const auto y : { 0.0f, 0.375f, 0.75f })
        icon.addRectangle (0.0f, y, 1.0f, 5.0f / 24.0f);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void GUIMenuButton::announceUpdate()
{
    // Works once: after hideDot() a further call leaves the dot hidden.
    if (goldDot == nullptr)
    {
        goldDot = std::make_unique<GoldDot>();
        getParentComponent()->addAndMakeVisible (*goldDot);
        resized();
    }
}

void GUIMenuButton::hideDot()
{
    if (goldDot != nullptr)
        goldDot->setVisible (false);
}

void GUIMenuButton::parentHierarchyChanged()
{
    Button::parentHierarchyChanged();

    if (auto* parent = getParentComponent(); parent != nullptr && goldDot != nullptr)
        parent->addAndMakeVisible (*goldDot);
}

void GUIMenuButton::resized()
{
    const auto side = (int) (0.45f * (float) getHeight());

    // getPosition() is the button's top left corner in its parent's coordinates, which are the
    // dot's too.
    if (goldDot != nullptr)
        goldDot->setBounds (juce::Rectangle (side, side).withCentre (getPosition()));
}

void GUIMenuButton::paintButton (juce::Graphics& g, bool, bool)
{
    g.setColour (juce::Colours::white);
    g.fillPath (icon, unitSquareTo (*this));
}

void GUIMenuButton::GoldDot::paint (juce::Graphics& g)
{
    g.setColour (Palette::updateColour);
    g.fillEllipse (getLocalBounds().toFloat());
}
