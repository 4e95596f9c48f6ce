#include "editor/TextSliderEditBox.h"

#include "processor/Parameters.h"

void fitTextToBox (juce::TextEditor& box)
{
    box.setBorder ({});
    box.setIndents (2, 0);
    box.setJustification (juce::Justification::centredLeft);
}

TextSliderEditBox::TextSliderEditBox (juce::AudioProcessorParameter& parameterToSet) : parameter (parameterToSet)
{
    fitTextToBox (*this);
    addListener (this);
}

TextSliderEditBox::~TextSliderEditBox()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (&mouseCanceller);
}

void TextSliderEditBox::open (const juce::Font& font)
{
    setFont (font);
    setVisible (true);
}

void TextSliderEditBox::visibilityChanged()
{
    constexpr auto longestText = 32;

    if (! isVisible())
        return juce::Desktop::getInstance().removeGlobalMouseListener (&mouseCanceller);

    setBounds (getParentComponent()->getLocalBounds());
    setText (parameter.getText (parameter.getValue(), longestText) + " " + parameter.getLabel());
    applyFontToAllText (getFont());
    selectAll();
    grabKeyboardFocus();

    juce::Desktop::getInstance().addGlobalMouseListener (&mouseCanceller);
}

void TextSliderEditBox::focusLost (FocusChangeType cause)
{
    TextEditor::focusLost (cause);

    if (cause == focusChangedByMouseClick && isVisible())
        commit();
}

void TextSliderEditBox::commit()
{
    setWithGesture (parameter, parameter.getValueForText (getText().removeCharacters ("\n")));
    setVisible (false);

    if (onCommit != nullptr)
        onCommit();
}

void TextSliderEditBox::MouseCanceller::mouseDown (const juce::MouseEvent& event)
{
    if (! owner.getScreenBounds().contains (event.getScreenPosition()))
        owner.setVisible (false);
}
