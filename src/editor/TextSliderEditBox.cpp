/*
 * Edits a parameter as text in a box laid over its parent. open() fills, fits and shows it;
 * commit() writes the text, hides the box and then calls onCommit. While the box is visible, a
 * global mouse listener hides it without writing on a press outside, but a click that moves the
 * focus elsewhere commits.
 */
#include "editor/TextSliderEditBox.h"

void fitTextToBox (juce::TextEditor& box)
{
    box.setBorder ({});
    box.setIndents (2, 0);
    box.setJustification (juce::Justification::centredLeft);
}

void setAsDragOf (juce::Slider& control, juce::AudioProcessorParameter& parameter, float normalised)
{
    // The slider's listeners hear of a drag starting here and ending when this leaves scope, so a
    // binding on the control opens a gesture before the write and closes it after.
    const juce::Slider::ScopedDragNotification drag (control);
    parameter.setValueNotifyingHost (normalised);
}

TextSliderEditBox::TextSliderEditBox (juce::AudioProcessorParameter& parameterToSet, juce::Slider& controlToEdit)
    : parameter (parameterToSet), control (controlToEdit)
{
    fitTextToBox (*this);
    addListener (this);
}

TextSliderEditBox::~TextSliderEditBox()
{
    // The box may be destroyed while visible, before visibilityChanged() has removed the listener.
    juce::Desktop::getInstance().removeGlobalMouseListener (&mouseCanceller);
}

void TextSliderEditBox::open (const juce::Font& font)
{
    constexpr auto longestText = 32;
    constexpr auto marginsAndCaret = 6;

    if (isVisible())
        return;

    setBounds (getParentComponent()->getLocalBounds());
    setText (parameter.getText (parameter.getValue(), longestText) + " " + parameter.getLabel());

    // A label narrows a text that is too wide for it, and so does its box.
    const auto widthToFit = (float) std::max (1, getWidth() - marginsAndCaret) / font.getStringWidthFloat (getText());
    // With 54 pixels free, a text 72 wide is squeezed to 0.75, while one 40 wide keeps its width.
    applyFontToAllText (font.withHorizontalScale (std::min (1.0f, widthToFit)));

    setVisible (true);
    selectAll();
    grabKeyboardFocus();
}

void TextSliderEditBox::visibilityChanged()
{
    if (isVisible())
        juce::Desktop::getInstance().addGlobalMouseListener (&mouseCanceller);
    else
        juce::Desktop::getInstance().removeGlobalMouseListener (&mouseCanceller);
}

void TextSliderEditBox::focusLost (FocusChangeType cause)
{
    TextEditor::focusLost (cause);

    // Hiding the box can take its focus too; the visibility check keeps that from committing.
    if (cause == focusChangedByMouseClick && isVisible())
        commit();
}

void TextSliderEditBox::commit()
{
    setAsDragOf (control, parameter, parameter.getValueForText (getText().removeCharacters ("\n")));
    setVisible (false);

    if (onCommit != nullptr)
        onCommit();
}

void TextSliderEditBox::MouseCanceller::mouseDown (const juce::MouseEvent& event)
{
    if (! owner.getScreenBounds().contains (event.getScreenPosition()))
        owner.setVisible (false);
}
