#pragma once

#include "editor/CustomLookAndFeel.h"
#include "editor/LeavesKeysToHost.h"

/** Shows which of the two comparison slots is current, above a button for copying to the other. It only shows: whoever
    handles the click tells it the new slot. Message thread only.
*/
class GUIABButton final : public LeavesKeysToHost<juce::Button>
{
public:
    explicit GUIABButton (const CustomLookAndFeel&);

    void showSlot (bool isSlotA);

    class CopyButton final : public LeavesKeysToHost<juce::Button>
    {
    public:
        CopyButton() : LeavesKeysToHost ("ABCopyButton") {}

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
