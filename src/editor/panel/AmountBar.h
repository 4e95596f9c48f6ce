#pragma once

#include "editor/panel/PanelSlider.h"

/** A horizontal bar with a handle, tinted between the handle and the end at which its effect is off. A double-click or
   an Alt-click returns it to that end. Message thread only.
*/
class AmountBar : public PanelSlider
{
public:
    void paint (juce::Graphics&) override;

protected:
    enum class OffAt
    {
        left,
        right
    };

    AmountBar (juce::Colour, OffAt, const CustomLookAndFeel&);

private:
    const juce::Colour colour;
    const OffAt offAt;
};

class GUIVarion_Hicut final : public AmountBar
{
public:
    explicit GUIVarion_Hicut (const CustomLookAndFeel& lookToUse)
        : AmountBar (juce::Colours::white, OffAt::right, lookToUse)
    {}
};

class GUIVarion_Saturation final : public AmountBar
{
public:
    explicit GUIVarion_Saturation (const CustomLookAndFeel& lookToUse)
        : AmountBar (Palette::saturationColour, OffAt::left, lookToUse)
    {}
};
