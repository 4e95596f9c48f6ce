/*
 * Lays out two rows of controls on a design of 635 by 143 units, scaled to the panel's actual
 * size. resized() fixes the gold areas that paint() fills, then places the controls, and only then
 * the captions and scale labels, which are derived from the controls' bounds. The constructor
 * hands six controls their processor parameters, while hicut and saturation get only the look and
 * feel.
 */
#include "editor/panel/VarionControls.h"

namespace
{
constexpr auto designWidth = 635.0f;
constexpr auto designHeight = 143.0f;
constexpr auto topRowY = 0.0f;
constexpr auto bottomRowY = 84.0f;
} // namespace

VarionControls::VarionControls (const VeltranoAudioProcessor& processor, GUIUndoRedo& undoHistory,
                                const CustomLookAndFeel& lookToUse)
    : mix (processor.parameter (Slot::mix), lookToUse),
      quality (processor.parameter (Slot::oversample), undoHistory, lookToUse),
      audition (processor.parameter (Slot::audition), undoHistory, lookToUse),
      frequencyRange (processor.parameter (Slot::freqLo), processor.parameter (Slot::freqHi), undoHistory, lookToUse),
      stereoLink (processor.parameter (Slot::stereolink), lookToUse),
      stereoMode (processor.parameter (Slot::msencode), undoHistory, lookToUse),
      hicut (lookToUse),
      saturation (lookToUse),
      look (lookToUse)
{
    // Added before the captions, so that a caption lies in front of a scale label where the two
    // overlap.
    addChildren (*this, rangeLowScale, rangeHighScale, hicutLowScale, hicutHighScale, filterSaturationSwitch);

    for (const auto& [caption, control] : captioned)
    {
        makeCentred (caption, Palette::darkerColour);
        addChildren (*this, control, caption);
    }

    filterSaturationSwitch.setButtonText ("filter");
    // Keeps the switch, and below it the saturation bar, in front of siblings that are added
    // later, such as the captions.
    filterSaturationSwitch.setAlwaysOnTop (true);
    saturation.setAlwaysOnTop (true);
    audition.dimmedComponents = { &hicut, &hicutCaption, &saturation, &saturationCaption };

    mix.setTooltip ("Dry/wet de-esser blend");
    quality.setTooltip ("Over-sampling multiplier");
    // The range control is a plain Component, which takes no tooltip, so its caption carries the
    // text.
    frequencyRangeCaption.setTooltip ("De-esser filter frequencies");
    stereoLink.setTooltip ("Channel de-essing linking amount");
    stereoMode.setTooltip ("Stereo channel processing mode");
    hicut.setTooltip ("High frequency filter");
    saturation.setTooltip ("Warm saturation amount");
    filterSaturationSwitch.setTooltip ("Saturate filter range only");
}

void VarionControls::resized()
{
    // There is nothing to scale to without a size, so the previous layout stays until a real one
    // arrives.
    if (getLocalBounds().isEmpty())
        return;

    const DesignScale scale { designWidth, designHeight, (float) getWidth(), (float) getHeight() };

    topRowArea = getRowArea (scale, topRowY);
    bottomRowArea = getRowArea (scale, bottomRowY);
    placeControls (scale);
    placeCaptions();
    placeScaleLabels (scale);
}

juce::Rectangle<float> VarionControls::getRowArea (const DesignScale& scale, float designY) const
{
    const auto row = scale ({ 8, designY, 619, 60 });

    if (rowEndReference == nullptr)
        return row.toFloat();

    // The edge is read in this panel's coordinates at this moment, so the reference must have its
    // bounds before the panel is resized. Moving the reference alone does not update the rows.
    return row.withRight (getLocalArea (rowEndReference, rowEndReference->getLocalBounds()).getRight()).toFloat();
}

/** Each row is a chain from the left, so that its gaps are equal at every scale. Its last control takes what is left.
 */
void VarionControls::placeControls (const DesignScale& scale)
{
    const auto margin = scale.x (22);
    const auto gap = scale.x (16);
    juce::Rectangle<int> row;

    const auto startRow = [&] (float designY) {
        row = { margin, scale.y (designY), getWidth() - 2 * margin, scale.y (31) };
    };

    // Each call cuts its control and the gap off the left of what remains, so the calls must
    // follow the order on screen.
    const auto append = [&] (juce::Component& control, float width, int gapAfter)
    {
        control.setBounds (row.removeFromLeft (scale.x (width)));
        row.removeFromLeft (gapAfter);
    };

    startRow (25);
    append (mix, 79, gap);
    append (quality, 80, gap);
    append (audition, 116, gap);
    // At design size the chain has used up 22 + 79 + 16 + 80 + 16 + 116 + 16 = 345, which leaves
    // 345 to 613, a width of 268.
    frequencyRange.setBounds (row);

    startRow (108);
    append (stereoLink, 79, gap);
    append (stereoMode, 102, gap);
    append (hicut, 144, gap);
    // The gap before the switch is narrower, 2 * 22 / 3 = 14 at design size, which leaves it 553
    // to 613.
    append (saturation, 144, 2 * margin / 3);
    filterSaturationSwitch.setBounds (row);
}

void VarionControls::placeCaptions()
{
    for (const auto& [caption, control] : captioned)
    {
        caption.setFont (look.regularFont.withHeight (0.15f * (float) getHeight()));
        // The caption is as large as its control and is moved up by slightly less than its height.
        // For a control 31 high that is 28, so the two overlap by 3 pixels.
        caption.setBounds (control.getBounds().translated (0, -(int) (0.925f * (float) control.getHeight())));
    }
}

void VarionControls::placeScaleLabels (const DesignScale& scale)
{
    const auto height = scale.y (23);
    // Only the size and y of these two count, because x is replaced for each label below. At
    // design size they are 268 / 4 = 67 and 144 / 3 = 48 wide.
    const juce::Rectangle rangeLabel (0, scale.y (topRowY), frequencyRange.getWidth() / 4, height);
    const juce::Rectangle hicutLabel (0, scale.y (bottomRowY), hicut.getWidth() / 3, height);

    const auto place = [&] (juce::Label& label, juce::Rectangle<int> bounds, juce::Justification justification)
    {
        label.setBounds (bounds);
        // The margins scale with the panel, and keep a scale's upper end clear of the caption before it.
        label.setBorderSize (
            { 1, scale.x (justification == juce::Justification::bottomLeft ? 4 : 10), 1, scale.x (2) });
        label.setJustificationType (justification);
        label.setFont (look.regularFont.withHeight (0.64f * (float) height));
        label.setColour (juce::Label::textColourId, Palette::darkerColour);
    };

    // The first three x positions are design numbers that repeat where placeControls() puts the
    // controls, so a change of widths there must be carried over here. The last one follows its
    // control.
    place (rangeLowScale, rangeLabel.withX (scale.x (343)), juce::Justification::bottomLeft);
    place (rangeHighScale, rangeLabel.withRightX (scale.x (347) + scale.x (268)), juce::Justification::bottomRight);
    place (hicutLowScale, hicutLabel.withX (scale.x (234)), juce::Justification::bottomLeft);
    place (hicutHighScale, hicutLabel.withRightX (hicut.getRight()), juce::Justification::bottomRight);
}

void VarionControls::paint (juce::Graphics& g)
{
    g.setColour (Palette::goldColour);
    g.fillRoundedRectangle (topRowArea, getPanelCornerSize (look));
    g.fillRoundedRectangle (bottomRowArea, getPanelCornerSize (look));

    // A line from the saturation's caption across and down to the switch that belongs to it.
    const auto caption = saturationCaption.getBounds();
    // At design size the caption spans 395 to 539, so the line starts at 539 - 24 = 515 and runs
    // to the switch's centre at 583, then 13 down to its top edge.
    const juce::Point start (caption.getRight() - caption.getWidth() / 6, caption.getCentreY());
    const juce::Point end (filterSaturationSwitch.getBounds().getCentreX(), filterSaturationSwitch.getY());

    g.setColour (Palette::darkerColour);
    // The limits to zero keep a side from turning negative if rounding or a small panel puts the
    // switch left of or above the start.
    g.fillRect (start.x, start.y, std::max (0, end.x - start.x), 1);
    g.fillRect (end.x, start.y, 1, std::max (0, end.y - start.y));
}
