/*
 * Shows the value of whichever added control the pointer enters, in one floating box that a
 * double-click turns into a text field. showFor() sets the target and starts a timer; each tick
 * updates hoverLife from the pointer, then dismisses the box or refreshes its text and place. The
 * timer runs only while target is set, so its callback uses target unchecked. The box needs a
 * parent before it is first shown, since it is placed in the parent's coordinates.
 */
#include "editor/GUIPopupTextEditor.h"

#include "editor/TextSliderEditBox.h"

namespace
{
constexpr auto tickPeriodMs = 16;

// The box gains a tick's worth of life while the pointer is engaged, and loses two while it is not.
constexpr auto lifePerTick = 1000.0f / 60.0f;
// From full life, 300 is used up at 33.3 a tick, so the box goes about ten ticks, or 160 ms, after
// the pointer has disengaged.
constexpr auto hideThreshold = 300.0f;
constexpr auto fullLife = 600.0f;
// Above fullLife the pointer does not count: 2000 falls to 600 in about 84 ticks, so a typed value
// stays in view for over a second.
constexpr auto lifeAfterReturn = 2000.0f;
} // namespace

GUIPopupTextEditor::GUIPopupTextEditor (const CustomLookAndFeel& lookToUse) : look (lookToUse)
{
    setOpaque (true);
    setAlwaysOnTop (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    fitTextToBox (textBox);
    textBox.addListener (this);
    addAndMakeVisible (textBox);
    setTextboxEditable (false);

    juce::Desktop::getInstance().addGlobalMouseListener (&clickOutsideCanceller);
}

GUIPopupTextEditor::~GUIPopupTextEditor()
{
    // Both kinds of registration hold a raw pointer into this box. The added components must still
    // exist here.
    juce::Desktop::getInstance().removeGlobalMouseListener (&clickOutsideCanceller);

    for (const auto& [component, info] : entries)
        component->removeMouseListener (this);
}

void GUIPopupTextEditor::add (juce::Component& component, juce::Slider& control,
                              juce::AudioProcessorParameter& parameter, Side side, Offset offset)
{
    entries.try_emplace (&component, Info { control, parameter, side, std::move (offset) });
    component.addMouseListener (this, false);
}

//== Showing and hiding ================================================================================================

void GUIPopupTextEditor::mouseEnter (const juce::MouseEvent& event)
{
    // The box gets its own enter events too, which entries filters out. A control passed over
    // while the user types must not take the box away.
    if (! isEditing() && event.eventComponent != target && entries.contains (event.eventComponent))
        showFor (*event.eventComponent);
}

void GUIPopupTextEditor::showFor (juce::Component& component)
{
    // The target comes first, as the text and the position are read from it. The pointer is
    // measured last, since it is relative to the box's new place.
    target = &component;
    setTextboxEditable (false);
    updatePosition();
    closestPoint = getMouseXYRelative().toFloat();

    setVisible (true);
    startTimer (tickPeriodMs);
}

void GUIPopupTextEditor::dismiss()
{
    stopTimer();
    setVisible (false);
    // With the target cleared first, setTextboxEditable() leaves the text alone and just ends the
    // typing.
    target = nullptr;
    setTextboxEditable (false);
}

void GUIPopupTextEditor::timerCallback()
{
    const auto isEngaged = trackPointer();

    if (hoverLife > fullLife)
        hoverLife -= lifePerTick;
    else
        hoverLife = std::min (fullLife, hoverLife + (isEngaged ? lifePerTick : -2.0f * lifePerTick));

    if (hoverLife < hideThreshold || ! target->isShowing())
        return dismiss();

    // Text being typed must not be overwritten, nor the box moved under it.
    if (! textBox.isEnabled())
    {
        updateTextboxText();
        updatePosition();
    }
}

/** True while the pointer is on the target or the box, or as near to the box as it has ever been, and while editing. */
bool GUIPopupTextEditor::trackPointer()
{
    const auto area = getLocalBounds().toFloat();
    // A pointer that rests at its nearest point still counts as approaching. If the best squared
    // distance so far is 1600, then 1225 counts and becomes the new mark, and moving back to 1444
    // does not.
    const auto pointer = getMouseXYRelative().toFloat();
    const auto isApproaching =
        area.getCentre().getDistanceSquaredFrom (pointer) <= area.getCentre().getDistanceSquaredFrom (closestPoint);

    if (isApproaching)
        closestPoint = pointer;

    return target->isMouseOverOrDragging() || isApproaching || area.contains (pointer) || isEditing();
}

void GUIPopupTextEditor::updatePosition()
{
    const auto& info = entries.at (target);
    const auto beside = getParentComponent()->getLocalArea (target, target->getLocalBounds());
    const auto scale = look.sizeReference / 600.0f;
    auto box = juce::Rectangle (60.0f * scale, 20.0f * scale).withCentre (beside.getCentre().toFloat());

    switch (info.side)
    {
        case Side::above: box = box.withBottomY ((float) beside.getY()); break;
        case Side::below: box = box.withY ((float) beside.getBottom()); break;
        case Side::left: box = box.withRightX ((float) beside.getX()); break;
        case Side::right: box = box.withX ((float) beside.getRight()); break;
        case Side::centre: break;
    }

    setBounds ((info.offset != nullptr ? box + info.offset() : box).toNearestInt());
}

//== The text ==========================================================================================================

void GUIPopupTextEditor::updateTextboxText()
{
    constexpr auto longestText = 32;

    if (target == nullptr)
        return;

    const auto& parameter = entries.at (target).parameter;
    textBox.setText (parameter.getText (parameter.getValue(), longestText) + parameter.getLabel(), false);
}

void GUIPopupTextEditor::setTextboxEditable (bool isEditable)
{
    // While the text box takes no clicks, a double-click reaches the box itself.
    textBox.setEnabled (isEditable);
    textBox.setInterceptsMouseClicks (isEditable, isEditable);
    textBox.setMouseCursor (isEditable ? juce::MouseCursor::NormalCursor : juce::MouseCursor::PointingHandCursor);
    repaint();

    if (isEditable)
    {
        textBox.grabKeyboardFocus();
        textBox.selectAll();
        return;
    }

    // Text that was typed but not entered gives way to the parameter's value here.
    updateTextboxText();
    hoverLife = fullLife;
}

void GUIPopupTextEditor::mouseDoubleClick (const juce::MouseEvent& event)
{
    // Double-clicks on the added components arrive here too, and must not start typing.
    if (event.eventComponent == this && isVisible())
        setTextboxEditable (true);
}

void GUIPopupTextEditor::textEditorReturnKeyPressed (juce::TextEditor&)
{
    if (target == nullptr)
        return;

    const auto& entry = entries.at (target);
    setAsDragOf (entry.control, entry.parameter, entry.parameter.getValueForText (textBox.getText()));

    setTextboxEditable (false);
    // Set after setTextboxEditable(), which puts the life back to fullLife.
    hoverLife = lifeAfterReturn;
}

void GUIPopupTextEditor::ClickOutsideCanceller::mouseDown (const juce::MouseEvent& event)
{
    if (! owner.getScreenBounds().contains (event.getScreenPosition()))
        owner.setTextboxEditable (false);
}

void GUIPopupTextEditor::resized()
{
    textBox.setBounds (getLocalBounds());
    textBox.applyFontToAllText (look.regularFont.withHeight (0.666666f * (float) getHeight()));
}

/** Covers the disabled text box, which would draw itself greyed out. */
void GUIPopupTextEditor::paintOverChildren (juce::Graphics& g)
{
    if (textBox.isEnabled())
        return;

    g.fillAll (Palette::darkerColour);
    g.setColour (textBox.findColour (juce::TextEditor::textColourId));
    g.setFont (textBox.getFont());
    g.drawText (textBox.getText(), getLocalBounds(), juce::Justification::centred, false);

    g.setColour (Palette::goldColour);
    g.drawRect (getLocalBounds().toFloat(), look.sizeReference / 700.0f);
}
