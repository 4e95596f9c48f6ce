#pragma once

#include "editor/CustomLookAndFeel.h"
#include "editor/NormalisedSlider.h"

inline float getPanelCornerSize (const CustomLookAndFeel& look)
{
    return 2.0f * look.lineUnit;
}

/** The dark, rounded ground of every control on the panel. */
inline void fillWell (juce::Graphics& g, const juce::Component& control, const CustomLookAndFeel& look)
{
    g.setColour (Palette::darkerColour);
    g.fillRoundedRectangle (control.getLocalBounds().toFloat(), getPanelCornerSize (look));
}

/** The base of the panel's sliders, which all draw themselves. Message thread only. */
class PanelSlider : public NormalisedSlider
{
protected:
    PanelSlider (SliderStyle style, const CustomLookAndFeel& lookToUse) : NormalisedSlider (style), look (lookToUse) {}

    juce::Font getTextFont() const { return look.regularFont.withHeight (2.0f / 3.0f * (float) getHeight()); }

    void paintWellWithText (juce::Graphics& g, const juce::String& text) const
    {
        fillWell (g, *this, look);
        g.setColour (Palette::goldColour);
        g.setFont (getTextFont());
        g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
    }

    const CustomLookAndFeel& look;
};
