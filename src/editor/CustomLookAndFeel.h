#pragma once

#include "editor/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the window, its menus and its dialogs, with the fonts and the two measures that scale with the window.
    Message thread only.
*/
class CustomLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel();

    /** Sets both measures from the width of the window's content. */
    void setContentWidth (float pixels);

    /** The regular font at the size that fits the given number of times into the window's font base. */
    juce::Font getScaledFont (float divisor) const { return regularFont.withHeight (fontBase() / divisor); }
    juce::Font getScaledBoldFont (float divisor) const { return boldFont.withHeight (fontBase() / divisor); }

    float sizeReference = 1.106f; ///< In pixels; sizes of text and handles are fractions of it.
    float lineUnit = 3.0f;        ///< In pixels; corners and line widths are multiples of it.
    juce::Font regularFont, boldFont;

    /** A linear slider of this name is drawn as a bare level bar. */
    static constexpr auto meterName = "_meter_";

    /** A fader's thumb is this many times as wide as it is high. */
    static constexpr float thumbAspect = 2.25f;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isOver, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isOver, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isOver, bool isDown) override;

    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType, int numButtons,
                                          juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>&, juce::TextLayout&) override;
    juce::Font getAlertWindowTitleFont() override { return boldFont.withHeight (32.0f); }
    juce::Font getAlertWindowFont() override { return regularFont.withHeight (16.0f); }
    juce::Font getAlertWindowMessageFont() override { return getAlertWindowFont(); }

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    /** An item whose text begins with "<b>" is drawn bold, without that prefix. */
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcut, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String&) override;
    void getIdealPopupMenuItemSize (const juce::String&, bool isSeparator, int, int& width, int& height) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool, int, int, int, int, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    /** Always vertical, and for a range of 0 to 1. */
    void drawLinearSlider (juce::Graphics&, int, int, int width, int height, float, float, float,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int, int, int, int, float, float, float,
                                     juce::Slider::SliderStyle, juce::Slider&) override
    {}

    juce::Rectangle<int> getTooltipBounds (const juce::String&, juce::Point<int>, juce::Rectangle<int>) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override {}
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& title, int, int width,
                                int height, bool, bool, int) override;

private:
    float fontBase() const { return 1.02f * sizeReference; }
    juce::Font getTooltipFont() const { return regularFont.withHeight (sizeReference / 38.0f); }
    void drawAlertButton (juce::Graphics&, const juce::TextButton&, bool isFirst) const;

    static constexpr float popupItemFontHeight = 14.0f;
    static constexpr int popupItemHeight = 30;
    static constexpr int popupSeparatorHeight = 1;
};

/** The width of a text, rounded up to whole pixels. */
int getTextWidth (const juce::Font&, const juce::String&);
