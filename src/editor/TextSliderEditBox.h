#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A box for typing a parameter's value, which covers its parent while it is visible. Return commits, and so does
    clicking something that takes the focus; Escape and any other press outside close it. A typed value is an edit of
    the control that the parameter is bound to, made as a drag of it would be. Message thread only.
*/
class TextSliderEditBox final : public juce::TextEditor, private juce::TextEditor::Listener
{
public:
    /** The control must outlive the box. */
    TextSliderEditBox (juce::AudioProcessorParameter&, juce::Slider& control);
    ~TextSliderEditBox() override;

    /** Does nothing to a box that is open already. */
    void open (const juce::Font&);

    std::function<void()> onCommit;

private:
    struct MouseCanceller final : juce::MouseListener
    {
        explicit MouseCanceller (TextSliderEditBox& box) : owner (box) {}
        void mouseDown (const juce::MouseEvent&) override;

        TextSliderEditBox& owner;
    };

    void visibilityChanged() override;
    void focusLost (FocusChangeType) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override { commit(); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { setVisible (false); }
    void commit();

    juce::AudioProcessorParameter& parameter;
    juce::Slider& control;
    MouseCanceller mouseCanceller { *this };
};

/** Takes away a text editor's fixed margins, which in our small boxes would push the text out of sight. */
void fitTextToBox (juce::TextEditor&);

/** Sets a typed value as a drag of its control would: the control's binding opens and closes the host's gesture around
    it, and whoever else hears of the control's drags, the undo history among them, hears of this one.
*/
void setAsDragOf (juce::Slider& control, juce::AudioProcessorParameter&, float normalised);
