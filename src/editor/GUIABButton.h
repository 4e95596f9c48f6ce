#pragma once

#include "editor/CustomLookAndFeel.h"

/** Shows which of the two comparison slots is current, above a button for copying to the other. It only shows: whoever
    handles the click tells it the new slot. Message thread only.
*/
class GUIABButton final : public juce::Button
{
public:
    explicit GUIABButton (const CustomLookAndFeel&);

    void showSlot (bool isSlotA);

    /** A click leaves the focus here, and a Return after it is the host's, not a second click. */
    bool keyPressed (const juce::KeyPress&) override { return false; }

    class CopyButton final : public juce::Button
    {
    public:
        CopyButton() : Button ("ABCopyButton") {}

        bool keyPressed (const juce::KeyPress&) override { return false; }

    private:
        void paintButton (juce::Graphics&, bool, bool) override;
    };

    CopyButton copyButton;

private:
    void paintButton (juce::Graphics&, bool, bool) override;
    void resized() override;

    const CustomLookAndFeel& look;
    bool isA = true;
};
