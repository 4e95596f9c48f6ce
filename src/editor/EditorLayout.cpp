// Where everything in the window goes, in design units, and the background behind it.

#include "editor/ZibiloAudioProcessorEditor.h"
#include "processor/Enums.h"
#include "processor/NumberText.h"

// Restores the window size from the settings. If the size changes, resized() follows and writes
// the scale back, so a rejected value is replaced by the one in use.
void ZibiloAudioProcessorEditor::applyStoredScale()
{
    constexpr auto smallestScale = 0.25f;
    constexpr auto largestScale = 4.0f;

    const auto stored = (float) NumberText::read (Enums::getSettings()[Enums::uiScale]);
    // A NaN fails both comparisons and so also leads to the default.
    const auto isUsable = stored >= smallestScale && stored <= largestScale;
    setGuiScale (isUsable ? stored : juce::String (Enums::defaultUiScale).getFloatValue());
}

void ZibiloAudioProcessorEditor::setGuiScale (float scale)
{
    // Cut to whole pixels. With a design width of 738, a scale of 0.33 gives 243 pixels, which
    // resized() stores as 0.329 rounded to two places, 0.33 again; the loss does not build up from
    // one session to the next.
    setSize ((int) (designWidth * scale), (int) (designHeight * scale));
}

void ZibiloAudioProcessorEditor::resized()
{
    constexpr auto aspect = designWidth / designHeight;
    constexpr auto repaintDelayMs = 250;

    // Without this, an editor that has no size yet would store a scale of 0.
    if (getLocalBounds().isEmpty())
        return;

    // The largest area of the design's proportions that fits. For a design of 738 by 1046, a
    // window of 1000 by 1046 gets a content of 738 by 1046, and paint() leaves the rest black.
    contentWidth = std::min ((float) getWidth(), aspect * (float) getHeight());
    contentHeight = std::min ((float) getHeight(), (float) getWidth() / aspect);

    Enums::setSetting (Enums::uiScale, juce::String (contentWidth / designWidth, 2));
    // Has to come before setFonts(), whose fonts are derived from this width.
    customLookAndFeel->setContentWidth (contentWidth);

    const DesignScale scale { designWidth, designHeight, contentWidth, contentHeight };
    // First of the placing steps, because the look-ahead box and the small knobs' labels are
    // positioned from the bounds set here.
    placeChildren (scale);
    placeLookaheadBox (scale);
    setFonts();

    for (const auto& smallKnob : smallKnobs)
        placeSmallKnobLabels (smallKnob);

    // Starting a running timer again resets its countdown, so during a drag the repaint waits
    // until the size has been still for this long.
    delayedRepainter.startTimer (repaintDelayMs);
}

// Each row holds x, y, width and height. The threshold label's position of 0, 0 is a placeholder:
// only its size counts, as it is then centred on its knob.
void ZibiloAudioProcessorEditor::placeChildren (const DesignScale& scale)
{
    // The band-range buttons come before the panel, whose rows end where they do.
    // clang-format off
    scale.place ({ { logo,                {  50,   34,  70,   32 } },
                   { titleLabel,          { 130,   27, 315,   46 } },
                   { bypassButton,        { 499,   32,  31,   35 } },
                   { abButton,            { 554,   29,  67,   63 } },
                   { menuButton,          { 651,   38,  37,   24 } },
                   { outputFader,         {  54,  139,  90,  350 } },
                   { outputCaption,       {  33,  501, 110,   38 } },
                   { thresholdKnob,       { 202,  139, 334,  334 } },
                   { thresholdValueLabel, {   0,    0,  90,   30 } },
                   { processingCaption,   { 269,  481, 204,   43 } },
                   { levelMeter,          { 594,  139,  90,  350 } },
                   { levelCaption,        { 598,  501, 110,   38 } },
                   { bandRangeCaption,    {  68,  538, 604,   30 } },
                   { bandRangeButtons,    {  68,  585, 604,   47 } },
                   { intensityKnob,       {  61,  654, 103,  103 } },
                   { sharpnessKnob,       { 182,  654, 103,  103 } },
                   { attackKnob,          { 307,  654, 103,  103 } },
                   { releaseKnob,         { 428,  654, 103,  103 } },
                   { varionControls,      {  61,  827, 618,  143 } },
                   { makerLabel,          {  50, 1002, 140,   37 } },
                   { tagLineLabel,        { 397, 1002, 292,   37 } },
                   { bypassOverlay,       {  29,   97, 678,  899 } },
                   { menu,                {   0,    0, 738, 1046 } } });
    // clang-format on

    thresholdValueLabel.setCentrePosition (thresholdKnob.getBounds().getCentre());
}

void ZibiloAudioProcessorEditor::setFonts()
{
    // The numbers are divisors, so a larger one means smaller text: at a content width of 738, 21
    // gives about 39.6 pixels and 48 about 17.3.
    const auto& look = *customLookAndFeel;

    titleLabel.setFont (look.getScaledBoldFont (21));
    makerLabel.setFont (look.getScaledBoldFont (33));
    tagLineLabel.setFont (look.getScaledBoldFont (33));
    processingCaption.setFont (look.getScaledFont (26));
    outputCaption.setFont (look.getScaledFont (32));
    levelCaption.setFont (look.getScaledFont (32));
    thresholdValueLabel.setFont (look.getScaledFont (36));
    bandRangeCaption.setFont (look.getScaledFont (36));

    for (const auto& smallKnob : smallKnobs)
    {
        smallKnob.caption.setFont (look.getScaledFont (40));
        smallKnob.valueLabel.setFont (look.getScaledFont (48));
    }
}

void ZibiloAudioProcessorEditor::placeSmallKnobLabels (const SmallKnob& smallKnob)
{
    const auto knob = smallKnob.knob.getBounds();
    // For a knob 103 pixels high, the caption is 25 high and starts 10 below it. The value label
    // sits 20 further down, overlapping the caption's box by 5, and is 68 wide around the same
    // centre.
    const auto height = (int) ((float) knob.getHeight() / 4.1f);
    const auto caption = knob.withY (knob.getBottom() + knob.getHeight() / 10).withHeight (height);

    smallKnob.caption.setBounds (caption);
    smallKnob.valueLabel.setBounds (caption.translated (0, (int) ((float) height * 0.8f))
                                        .withSizeKeepingCentre ((int) ((float) height * 2.75f), height));
}

/** A little below the small knobs' tops, and ending half a unit before the last band-range button does. */
void ZibiloAudioProcessorEditor::placeLookaheadBox (const DesignScale& scale)
{
    constexpr auto pixelsBelowKnobs = 8;

    const auto box = scale ({ GUILookAheadBox::designWidth, GUILookAheadBox::designHeight });
    // The last button's edge is relative to the strip that holds it, so the strip's own x is
    // added.
    const auto right = bandRangeButtons.getX() + bandRangeButtons.buttons.back().getRight();
    const auto halfUnit = 0.5f * (float) box.getWidth() / GUILookAheadBox::designWidth;

    lookaheadBox.setBounds (
        box.withPosition ((int) ((float) (right - box.getWidth()) - halfUnit), attackKnob.getY() + pixelsBelowKnobs));
}

void ZibiloAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto size = customLookAndFeel->sizeReference;
    // At a content width of 738 these are about 98, 51 and 29 pixels. The bypass overlay's row in
    // placeChildren() follows the area they enclose, so a change here calls for one there.
    const auto headerHeight = 0.12f * size, footerHeight = 0.063f * size, sideBarWidth = 0.036f * size;

    // Rounded up, so that a window of the design's proportions shows no black seam.
    const juce::Rectangle content (std::ceil (contentWidth), std::ceil (contentHeight));

    // Covers the whole window; what the content leaves free at the right or the bottom stays
    // black.
    g.fillAll (juce::Colours::black);
    g.setColour (findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRect (content);

    g.setColour (Palette::darkerColour);
    g.fillRect (content.withHeight (headerHeight));
    g.fillRect (content.withTop (content.getBottom() - footerHeight));

    g.setColour (Palette::goldColour);
    // Painted last, so the side bars run the full height, over the header and the footer.
    g.fillRect (content.withWidth (sideBarWidth));
    g.fillRect (content.withLeft (content.getRight() - sideBarWidth));
}

void ZibiloAudioProcessorEditor::TopLevelWindowDelayedRepainter::timerCallback()
{
    // Makes the timer fire once per resize. The repaint goes to the outermost component, which may
    // be a window around the editor, or the editor itself if it has no parent.
    stopTimer();
    owner.getTopLevelComponent()->repaint();
}
