#pragma once

#include "editor/CustomLookAndFeel.h"
#include "editor/TogglesOnPress.h"

/** A small text switch for use on the panel's gold: gold while off, orange while on. Message thread only. */
class GUISimpleButton final : public TogglesOnPress<juce::TextButton>
{
public:
    GUISimpleButton() { setLookAndFeel (&ownLookAndFeel); }
    ~GUISimpleButton() override { setLookAndFeel (nullptr); }

private:
    /** Nothing rescales it, so the corners are the same at every window size. */
    struct GUISimpleButtonLNF final : CustomLookAndFeel
    {
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool isDown) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override;
    };

    GUISimpleButtonLNF ownLookAndFeel;
};
