#pragma once

#include "editor/LeavesKeysToHost.h"

/** The three bars that open the main menu, with a dot at their corner once a newer version is known. Message thread
    only.
*/
class GUIMenuButton final : public LeavesKeysToHost<juce::Button>
{
public:
    GUIMenuButton();

    /** Shows the dot. The button must have a parent. */
    void announceUpdate();

    /** The update stays known. */
    void hideDot();

    bool isUpdateAvailable() const { return goldDot != nullptr; }
    bool isDotVisible() const { return goldDot != nullptr && goldDot->isVisible(); }

private:
    /** It stands out beyond the button's corner, and so is a child of the button's parent. */
    struct GoldDot final : juce::Component
    {
        GoldDot() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override;
    };

    void paintButton (juce::Graphics&, bool, bool) override;
    void parentHierarchyChanged() override;
    void resized() override;

    std::unique_ptr<GoldDot> goldDot;
    juce::Path icon;
};
