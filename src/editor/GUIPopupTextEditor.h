#pragma once

#include "editor/CustomLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

/** A small box that shows a control's value while the pointer is on the control or on its way to the box. A
   double-click on the box lets the user type a value. Message thread only.
*/
class GUIPopupTextEditor final : public juce::Component, private juce::Timer, private juce::TextEditor::Listener
{
public:
    enum class Side
    {
        above,
        below,
        left,
        right,
        centre
    };

    /** How far the box lies from its place at the control's side, so that it can follow a handle. May be empty. */
    using Offset = std::function<juce::Point<float>()>;

    explicit GUIPopupTextEditor (const CustomLookAndFeel&);
    ~GUIPopupTextEditor() override;

    /** Shows the parameter beside the component while the pointer is on it. A typed value is an edit of the control
       that the parameter is bound to, which may be the component itself. Both must outlive the box. Adding a component
       a second time changes nothing.
    */
    void add (juce::Component&, juce::Slider& control, juce::AudioProcessorParameter&, Side, Offset);

    juce::String getText() const { return textBox.getText(); }

private:
    struct Info
    {
        juce::Slider& control;
        juce::AudioProcessorParameter& parameter;
        Side side;
        Offset offset;
    };

    struct ClickOutsideCanceller final : juce::MouseListener
    {
        explicit ClickOutsideCanceller (GUIPopupTextEditor& box) : owner (box) {}
        void mouseDown (const juce::MouseEvent&) override;

        GUIPopupTextEditor& owner;
    };

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override {} // The text box covers it all.
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { dismiss(); }

    void showFor (juce::Component&);
    void dismiss();
    bool trackPointer();
    bool isEditing() const { return textBox.isEnabled() && textBox.hasKeyboardFocus (true); }
    void setTextboxEditable (bool);
    void updateTextboxText();
    void updatePosition();

    const CustomLookAndFeel& look;
    juce::TextEditor textBox;
    std::map<juce::Component*, Info> entries;
    juce::Component* target = nullptr;

    float hoverLife = 0.0f;          ///< In milliseconds.
    juce::Point<float> closestPoint; ///< The nearest that the pointer has come to the box's centre.
    ClickOutsideCanceller clickOutsideCanceller { *this };
};
