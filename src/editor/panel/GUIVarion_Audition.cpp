/*
 * Turns a press on either half into a parameter value. The press usually lands on one of two
 * invisible buttons and reaches mouseDown through the mouse listener. From there choose writes the
 * parameter, moves the slider silently and calls valueChanged, which dims the other components.
 * Painting reads the mode back from the parameter, not from the slider.
 */
#include "editor/panel/GUIVarion_Audition.h"

namespace
{
/** As fractions of the control's width. */
constexpr auto gapBesideMiddle = 0.0075f;
// Wider than the two gaps together, which make 0.015, so the divider overlaps each half by 0.005.
constexpr auto dividerWidth = 0.025f;
} // namespace

GUIVarion_Audition::GUIVarion_Audition (juce::AudioProcessorParameter& parameterToSet, GUIUndoRedo& history,
                                        const CustomLookAndFeel& lookToUse)
    : ChoiceSlider (parameterToSet, history, lookToUse)
{
    for (auto* button : { &differenceButton, &filterButton })
    {
        addAndMakeVisible (button);
        // The buttons cover the halves and receive the presses there, so the control has to listen
        // to them.
        button->addMouseListener (this, true);
        // At zero alpha a button is not seen but still found by the mouse, which its tooltip
        // needs. Hiding it would lose both the tooltip and the press.
        button->setAlpha (0.0f);
        // Like the other sliders of the panel, and unlike a button, it leaves the keys to the host.
        button->setWantsKeyboardFocus (false);
    }
}

void GUIVarion_Audition::resized()
{
    const auto area = getLocalBounds().toFloat();
    const auto toMiddle = (0.5f + gapBesideMiddle) * area.getWidth();

    differenceArea = area.withTrimmedRight (toMiddle);
    filterArea = area.withTrimmedLeft (toMiddle);
    differenceButton.setBounds (differenceArea.toNearestInt());
    filterButton.setBounds (filterArea.toNearestInt());
}

void GUIVarion_Audition::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown())
        return;

    // An event from a button carries that button's coordinates, while the two areas are in this
    // component's.
    const auto position = event.getEventRelativeTo (this).position;
    const auto pressed = differenceArea.contains (position) ? AuditionMode::difference
                         : filterArea.contains (position)   ? AuditionMode::filter
                                                            : AuditionMode::off;

    // Dividing by the filter mode maps it to 1. A press on the narrow gap between the halves
    // counts as off.
    choose (pressed == getMode() ? 0.0f : (float) pressed / (float) AuditionMode::filter);
}

// choose calls this itself, because it sets the slider without a notification.
void GUIVarion_Audition::valueChanged()
{
    constexpr auto dimmedAlpha = 0.3f;

    for (auto* component : dimmedComponents)
        component->setAlpha (getNormalised() < 1.0f / 3.0f ? 1.0f : dimmedAlpha);
}

void GUIVarion_Audition::paint (juce::Graphics& g)
{
    fillWell (g, *this, look);
    paintHalf (g, AuditionMode::difference, "dif");
    paintHalf (g, AuditionMode::filter, "filter");

    const auto area = getLocalBounds().toFloat();
    g.setColour (Palette::goldColour);
    g.fillRect (area.withSizeKeepingCentre (dividerWidth * area.getWidth(), area.getHeight()));
}

void GUIVarion_Audition::paintHalf (juce::Graphics& g, AuditionMode mode, const juce::String& text) const
{
    const auto isLeft = mode == AuditionMode::difference;
    const auto isSelected = mode == getMode();
    const auto area = isLeft ? differenceArea : filterArea;

    if (isSelected)
    {
        const auto cornerSize = getPanelCornerSize (look);
        const auto outline = 0.275f * cornerSize;
        const auto divider = dividerWidth * (float) getWidth();
        // Half of the stroke falls outside the pill's edge, so this inset keeps the outline within
        // the half. The squaring fill below starts a whole outline in and so spares the line at
        // top and bottom.
        const auto inset = area.reduced (outline / 2.0f);
        const auto pill = isLeft ? inset.withTrimmedRight (divider) : inset.withTrimmedLeft (divider);

        g.setColour (Palette::goldColour);
        g.fillRoundedRectangle (pill, cornerSize);
        g.setColour (Palette::darkerColour);
        g.drawRoundedRectangle (pill, cornerSize, outline);

        // Squares the pill's corners that face the middle.
        g.setColour (Palette::goldColour);
        g.fillRect (
            (isLeft ? area.withLeft (area.getCentreX()) : area.withRight (area.getCentreX())).reduced (outline));
    }

    g.setColour (isSelected ? Palette::darkerColour : Palette::goldColour);
    g.setFont (getTextFont());
    g.drawText (text, area, juce::Justification::centred, true);
}
