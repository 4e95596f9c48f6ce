/*
 * Paints the editor's widgets and works out the sizes of its menu items and tooltips. Most
 * callbacks keep nothing between calls: they derive their proportions from the component's size,
 * or from the two measures that setContentWidth() stores, so those have to be set before the
 * scaled fonts are read. Alerts are split over two steps, as createAlertWindow() makes the real
 * buttons transparent and drawAlertBox() later paints their likeness at the same bounds. Popup
 * items are split as well: one callback measures the text and another draws it, and both look for
 * the same bold prefix.
 */
#include "editor/CustomLookAndFeel.h"

using namespace Palette;

namespace
{
constexpr auto centred = juce::Justification::centred;
constexpr auto boldPrefix = "<b>";

/** A text button takes its two colours from the text editor's IDs, and swaps them while it is on. */
juce::Colour getButtonColour (const juce::Button& button, bool isHighlight)
{
    // Off, a button is filled with the background colour and has its text and outline in the
    // highlight colour; on, the fill and the text change places. The look-up starts at the button,
    // so a colour set there under these text editor IDs overrides that of the look.
    return button.findColour (isHighlight ? juce::TextEditor::highlightColourId : juce::TextEditor::backgroundColourId);
}

void drawCheckMark (juce::Graphics& g, juce::Rectangle<int> box)
{
    // Draws in whatever colour the caller has left in the context. A box 20 pixels high is inset
    // by 4 on each side, and the mark runs across the remaining 12 from the middle of the left
    // edge to the bottom and up to the top right corner.
    const auto boxHeight = (float) box.getHeight();
    const auto inner = box.reduced ((int) (0.2f * boxHeight)).toFloat();

    juce::Path mark;
    mark.startNewSubPath (inner.getRelativePoint (0.0f, 0.5f));
    mark.lineTo (inner.getRelativePoint (0.4f, 1.0f));
    mark.lineTo (inner.getTopRight());
    g.strokePath (mark, juce::PathStrokeType (0.13f * boxHeight));
}

void drawSubMenuArrow (juce::Graphics& g, juce::Rectangle<int> item)
{
    constexpr auto marginRight = 4;
    // A square as high as the item, 4 pixels from its right edge. For an item of 200 by 30 it
    // spans x from 166 to 196, and the arrow's tip lands at 184.75, halfway down.
    const auto square = item.withTrimmedRight (marginRight).removeFromRight (item.getHeight()).toFloat();

    juce::Path arrow;
    arrow.addTriangle (square.getRelativePoint (0.625f, 0.5f), square.getRelativePoint (0.375f, 0.375f),
                       square.getRelativePoint (0.375f, 0.625f));
    g.setColour (juce::Colours::black);
    g.fillPath (arrow);
}
} // namespace

int getTextWidth (const juce::Font& font, const juce::String& text)
{
    // Rounding down would leave a box a fraction of a pixel too narrow for its text: 40.2 has to
    // become 41.
    return (int) std::ceil (font.getStringWidthFloat (text));
}

CustomLookAndFeel::CustomLookAndFeel()
{
    setColour (juce::ComboBox::textColourId, goldColour);
}

void CustomLookAndFeel::setContentWidth (float pixels)
{
    // A width of 738 gives about 816 here and a line unit of about 3.3. Nothing is repainted and
    // no label is updated by this; fonts handed out earlier keep their old size until they are
    // fetched and set again.
    sizeReference = 1.106f * pixels;
    lineUnit = 0.004f * sizeReference;
}

//== Buttons ===========================================================================================================

void CustomLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                              bool isDown)
{
    // A press counts as on, so the button inverts at once, before its toggle state has changed.
    // drawButtonText() has to use the same condition, or the text would get the colour of its own
    // fill.
    const auto isOn = button.getToggleState() || isDown;
    const auto bounds = button.getLocalBounds();

    g.setColour (getButtonColour (button, isOn));
    g.fillRoundedRectangle (bounds.toFloat(), lineUnit);

    // The outline would have the same colour as the fill here, so it is left out.
    if (isOn)
        return;

    // The stroke is centred on the rectangle's edge, hence the inset. With a line unit of 3.26 it
    // is 1.63 thick and inset by 1 pixel, so its outer half of 0.82 stays within the button.
    const auto thickness = 0.5f * lineUnit;
    g.setColour (getButtonColour (button, true));
    g.drawRoundedRectangle (bounds.reduced ((int) thickness).toFloat(), lineUnit, thickness);
}

void CustomLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isDown)
{
    // Negated, to pick the colour that the background did not take.
    g.setColour (getButtonColour (button, ! (button.getToggleState() || isDown)));
    g.setFont (0.0275f * sizeReference);
    g.drawText (button.getButtonText(), button.getLocalBounds(), centred, false);
}

void CustomLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    auto area = button.getLocalBounds();
    const auto height = (float) area.getHeight();
    // removeFromLeft() also shortens the area, which leaves the rest for the text. In a button 20
    // pixels high the box is 16 by 16, and the text starts at 24, after the square of 20 and a gap
    // of 4.
    const auto box = area.removeFromLeft (area.getHeight()).reduced ((int) (0.1f * height));
    const auto boxHeight = (float) box.getHeight();

    g.setColour (juce::Colours::white);
    // At least one pixel, because a height below 10 would otherwise be cut to a thickness of 0.
    // The white set above also serves the check mark and the text.
    g.drawRect (box, (int) std::max (0.1f * height, 1.0f));
    g.drawRoundedRectangle (box.toFloat(), 0.1f * boxHeight, 0.05f * boxHeight);

    if (button.getToggleState())
        drawCheckMark (g, box);

    area.removeFromLeft ((int) (0.2f * height));
    g.setFont (0.9f * height);
    g.drawText (button.getButtonText(), area, juce::Justification::centredLeft, true);
}

//== Alerts ============================================================================================================

juce::AlertWindow* CustomLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                         const juce::String& button1, const juce::String& button2,
                                                         const juce::String& button3, juce::MessageBoxIconType,
                                                         int numButtons, juce::Component* associatedComponent)
{
    // No icon is ever painted, so none gets any room.
    auto* alert = LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3,
                                                     juce::MessageBoxIconType::NoIcon, numButtons, associatedComponent);

    // Set on this alert rather than on the look. drawAlertBox() reads the background colour back
    // from here, but takes its border and text colours straight from the palette.
    alert->setColour (juce::AlertWindow::backgroundColourId, darkColour);
    alert->setColour (juce::AlertWindow::textColourId, juce::Colours::white);
    alert->setColour (juce::AlertWindow::outlineColourId, goldColour);

    // drawAlertBox() paints the buttons in their place.
    for (auto* button : alert->getChildren())
    {
        // Transparent rather than hidden, since an invisible component would get no clicks.
        button->setAlpha (0.0f);
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // A child's repaint also marks its area in the alert, so drawAlertBox() runs again and the
        // colour under the pointer follows.
        button->setRepaintsOnMouseActivity (true);
    }

    // Ownership passes to the caller, as with the base class's method.
    return alert;
}

void CustomLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                      juce::TextLayout& textLayout)
{
    constexpr auto textTop = 30;
    constexpr auto gapAboveButtons = 20;
    const auto inside = alert.getLocalBounds().reduced (1);

    // The gold is painted first and then covered except for the outermost pixel, which remains as
    // the border. The reduced clip region stays in force for the text and the buttons too.
    g.fillAll (goldColour);
    g.reduceClipRegion (inside);
    g.fillAll (alert.findColour (juce::AlertWindow::backgroundColourId));

    // The colours are stored in the layout's runs and would win over one set in the context, so
    // they are overwritten before drawing. Doing so again at the next paint changes nothing.
    for (auto& line : textLayout)
        for (auto* run : line.runs)
            run->colour = lightColour;

    textLayout.draw (
        g, inside.withY (textTop).withTrimmedBottom (getAlertWindowButtonHeight() + gapAboveButtons).toFloat());

    // The flag is used up by the first text button in child order, not by the first child: other
    // kinds of children never reach the exchange.
    auto isFirst = true;

    for (const auto* child : alert.getChildren())
        if (const auto* button = dynamic_cast<const juce::TextButton*> (child))
            drawAlertButton (g, *button, std::exchange (isFirst, false));
}

void CustomLookAndFeel::drawAlertButton (juce::Graphics& g, const juce::TextButton& button, bool isFirst) const
{
    constexpr auto cornerSize = 2.0f;
    constexpr auto brightnessUnderPointer = 1.32f;

    // Relative to the alert, which is what is being painted, so the button's own local bounds
    // would put it in the top left corner.
    const auto bounds = button.getBounds().toFloat();
    const auto fill = isFirst ? goldColour : darkColour;

    g.setColour (button.isMouseOver() ? fill.withMultipliedBrightness (brightnessUnderPointer) : fill);
    g.fillRoundedRectangle (bounds, cornerSize);
    g.setColour (goldColour);
    g.drawRoundedRectangle (bounds, cornerSize, 1.0f);

    g.setColour (isFirst ? darkerColour : goldColour);
    g.setFont (regularFont.withHeight (0.4f * bounds.getHeight()));
    g.drawText (button.getButtonText(), bounds, centred, true);
}

//== Text boxes ========================================================================================================

void CustomLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    // The palette is used directly, here and for the outline, so colours set on a single text
    // editor have no effect on either.
    g.setColour (darkerColour);
    g.fillRect (0, 0, width, height);
}

void CustomLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (goldColour);
    g.drawRect (0, 0, width, height);
}

//== Popup menus =======================================================================================================

void CustomLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colours::white);
    g.fillRect (0, 0, width, height);
}

void CustomLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int, int& width,
                                                   int& height)
{
    const auto font = (text.startsWith (boldPrefix) ? boldFont : regularFont).withHeight (popupItemFontHeight);
    // The row of Ms sets a minimum width, and the five added to the text are its margin. A bold
    // item is measured with its prefix still in place, which makes it slightly wider than what is
    // shown.
    const auto textWidth = std::max (getTextWidth (font, text + "MMMMM"), getTextWidth (font, "MMMMMMMMMMMMMMMMM"));

    width = isSeparator ? (int) (4.0f * popupItemFontHeight) : textWidth;
    height = isSeparator ? popupSeparatorHeight : popupItemHeight;
}

void CustomLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool, bool hasSubMenu,
                                           const juce::String& text, const juce::String&, const juce::Drawable*,
                                           const juce::Colour*)
{
    constexpr auto disabledAlpha = 0.45f;
    constexpr auto roomForArrow = "         ";

    // A separator is only one pixel high, so filling its area draws the line.
    if (isSeparator || isHighlighted)
    {
        g.setColour (goldColour);
        g.fillRect (area);
    }

    if (isSeparator)
        return;

    auto shown = text;

    if (hasSubMenu)
    {
        shown += roomForArrow;
        drawSubMenuArrow (g, area);
    }

    // Only a prefix at the very start counts, and case matters. "<b>Presets" is shown as
    // "Presets", in 15-pixel type if the item is 30 high.
    if (shown.startsWith (boldPrefix))
    {
        shown = shown.fromFirstOccurrenceOf (boldPrefix, false, false);
        g.setFont (boldFont.withHeight (0.5f * (float) area.getHeight()));
    }

    // Set after the arrow, which leaves its own black in the context.
    g.setColour (juce::Colours::black.withAlpha (isActive ? 1.0f : disabledAlpha));

    // In the smallest window a sub-menu gets less than its ideal width.
    g.drawFittedText (shown, area, centred, 1);
}

void CustomLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                    const juce::String& title)
{
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.setFont (regularFont.withHeight (0.35f * (float) area.getHeight()));
    g.drawText (title, area, centred, false);
}

//== Combo boxes =======================================================================================================

void CustomLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                      juce::ComboBox&)
{
    // The arrow keeps its size of 8 by 6 pixels whatever the box's size. In a box of 100 by 24 its
    // centre is at x = 100 - 24 + 16 / 2 = 84 and y = 12.
    const auto centre =
        juce::Point (width - height + juce::roundToInt (0.666f * (float) height) / 2, height / 2).toFloat();

    juce::Path arrow;
    arrow.addTriangle (centre.translated (-4, -1), centre.translated (4, -1), centre.translated (0, 5));
    g.setColour (goldColour);
    g.fillPath (arrow);
}

void CustomLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setJustificationType (juce::Justification::right);
    // Leaves roughly a square at the right for the arrow: a box of 100 by 24 gets a label of 81 by
    // 22. The font size below is a whole number, as the division is between integers.
    label.setBounds (1, 1, box.getWidth() - box.getHeight() + 5, box.getHeight() - 2);
    label.setFont (juce::Font ((float) (2 * box.getHeight() / 3)));
}

//== Sliders ===========================================================================================================

void CustomLookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                          juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The level comes from the slider's value and not from the positions passed in, so a value
    // outside 0 to 1 would be drawn beyond the track.
    const auto w = (float) width, h = (float) height, value = (float) slider.getValue();
    const auto valueColour = slider.findColour (juce::Slider::thumbColourId);

    const auto trackWidth = (int) (0.2f * w);
    const juce::Rectangle track ((width - trackWidth) / 2, 0, trackWidth, height);

    g.setColour (slider.findColour (juce::Slider::trackColourId));
    g.fillRect (track);
    g.setColour (valueColour);
    // withTop() keeps the bottom edge, so the bar grows upwards. At a height of 350, a value of
    // 0.25 puts its top at 262.
    g.fillRect (track.withTop ((int) (h - value * h)));

    if (slider.getName() == meterName)
        return;

    const auto thumbHeight = w / thumbAspect;
    // The thumb travels the height less its own, so it stays inside at both ends. With 90 by 350
    // it is 40 high and its top moves from 310 at value 0 to 0 at value 1. The bar's end is never
    // more than half a thumb from the thumb's centre, so the thumb, drawn later, covers it.
    const juce::Rectangle thumb (0.0f, (1.0f - value) * (h - thumbHeight), w, thumbHeight);
    const auto cornerSize = w / 10.0f, outline = w / 15.0f;

    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.fillRoundedRectangle (thumb, cornerSize);
    g.setColour (valueColour);
    // Inset by half the stroke, as the thumb is as wide as the slider and the outer half would be
    // clipped.
    g.drawRoundedRectangle (thumb.reduced (outline / 2.0f), cornerSize, outline);
}

//== Tooltips ==========================================================================================================

juce::Rectangle<int> CustomLookAndFeel::getTooltipBounds (const juce::String& text, juce::Point<int> pointer,
                                                          juce::Rectangle<int> parentArea)
{
    constexpr auto distanceFromPointer = 20;

    const auto font = getTooltipFont();
    const auto width = getTextWidth (font, text + "MMM");

    // Opens to the right of a pointer in the left half of the parent, and otherwise ends at the
    // pointer. With a 20-pixel font and the pointer at y = 300, the top is at 260 and the bottom
    // at 286, clear of the pointer.
    return { pointer.x < parentArea.getCentreX() ? pointer.x + distanceFromPointer : pointer.x - width,
             (int) ((float) (pointer.y - distanceFromPointer) - font.getHeight()), width,
             (int) (1.3f * font.getHeight()) };
}

void CustomLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // Has to be the font that getTooltipBounds() measured with, or the text might not fit.
    const auto font = getTooltipFont();
    const juce::Rectangle area ((float) width, (float) height);

    g.fillAll (darkerColour);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawText (text, area, centred, false);
    g.setColour (goldColour);
    g.drawRect (area, 0.05f * font.getHeight());
}

//== Tables ============================================================================================================

void CustomLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent&,
                                               const juce::String& title, int, int width, int height, bool, bool, int)
{
    g.setColour (juce::Colours::white);
    g.setFont (boldFont.withHeight (0.6f * (float) height));
    g.drawText (title, 0, 0, width, height, centred, true);
    g.setColour (goldColour);
    // The line takes the bottom pixel row of the column, and a negative width is drawn as none.
    g.fillRect (0, height - 1, std::max (width, 0), 1);
}
