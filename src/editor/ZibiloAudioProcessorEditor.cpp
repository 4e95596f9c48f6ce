/*
 * Assembles the window and ties it to the processor. The constructor adds the children, binds the
 * controls to their parameters and subscribes the undo history to them, and only then applies the
 * scale and starts the timer. A control and its parameter meet in a binding, and refreshGUI brings
 * the whole window up to date through the bindings. The timer drives the meters and collects the
 * result of the update check, which runs as a background task.
 */
#include "editor/ZibiloAudioProcessorEditor.h"

#include "editor/ShowMenu.h"
#include "menu/VersionChecker.h"
#include "processor/Enums.h"

#include <Resources.h>

namespace
{
// Runs in the constructor's initialiser list, and customLookAndFeel is declared ahead of the
// children because several of them take a reference to it. The editor has to own the result: JUCE
// keeps only a weak reference to the default look and feel.
std::shared_ptr<CustomLookAndFeel> installLookAndFeel()
{
    const auto load = [] (const char* data, int size)
    { return juce::Typeface::createSystemTypefaceFor (data, (std::size_t) size); };
    const auto regular = load (Resources::LatoRegular_ttf, Resources::LatoRegular_ttfSize);

    const auto look = std::make_shared<CustomLookAndFeel>();
    look->regularFont = juce::Font (regular);
    look->boldFont = juce::Font (load (Resources::LatoBold_ttf, Resources::LatoBold_ttfSize));
    look->setDefaultSansSerifTypeface (regular);
    look->setColour (juce::ResizableWindow::backgroundColourId, Palette::darkColour);

    // JUCE's own look and feel becomes the default again when this editor closes. It has to know the typeface by then,
    // for the editors that stay open.
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (regular);
    // Has to follow the line above, since getDefaultLookAndFeel returns the new look from here on.
    juce::LookAndFeel::setDefaultLookAndFeel (look.get());
    return look;
}
} // namespace

ZibiloAudioProcessorEditor::ZibiloAudioProcessorEditor (ZibiloAudioProcessor& owner)
    : VeltranoEditor (owner), processor (owner), customLookAndFeel (installLookAndFeel())
{
    // About 59 ticks a second: 1000 / 17.
    constexpr auto tickPeriodMs = 17;

    for (auto* meter : { &processor.inputMeter, &processor.detectorMeter, &processor.gainReductionMeter })
        meter->requestReset();

    setLookAndFeel (customLookAndFeel.get());

    addAndMakeVisible (focusRest);

    addHeaderAndFooter();
    addMainControls();
    addLowerControls();
    // These three come after the controls and so lie above them. Unlike addAndMakeVisible,
    // addChildComponent leaves them hidden until something shows them.
    addChildComponent (bypassOverlay);
    addChildComponent (menu);
    addChildComponent (popupEditor);

    setTooltips();
    bindControls();
    feedUndoHistory();
    registerPopupValues();

    startUpdateCheck();
    applyStoredScale();
    // The first tick comes through the message loop, so it cannot arrive before the constructor
    // has returned.
    startTimer (tickPeriodMs);
}

ZibiloAudioProcessorEditor::~ZibiloAudioProcessorEditor()
{
    processor.editorIsClosing (*this);
    closeMenusIn (*this);
    bindings.clear();
    // customLookAndFeel is a member and goes before the Component base does. JUCE requires that no
    // component still refers to a look and feel that is being destroyed.
    setLookAndFeel (nullptr);
}

//== Construction ======================================================================================================

void ZibiloAudioProcessorEditor::addHeaderAndFooter()
{
    // A default juce::Colour is transparent, so without this the logo would be drawn invisibly.
    logo.fillColour = juce::Colours::white;
    tagLineLabel.setJustificationType (juce::Justification::centredRight);

    // The processor remembers the slot between windows, so a reopened editor has to ask for it.
    abButton.showSlot (processor.isOnSlotA());
    abButton.onClick = [this] { switchSlot(); };
    abButton.copyButton.onClick = [this] { processor.copyToOtherSlot(); };
    menuButton.onClick = [this] { openMenu(); };

    addChildren (*this, logo, titleLabel, bypassButton, abButton, menuButton, tagLineLabel, makerLabel);
}

void ZibiloAudioProcessorEditor::addMainControls()
{
    // The distance for the knob's full range: a drag of 40 pixels moves it by a tenth.
    constexpr auto thresholdDragPixels = 400;

    // getDefaultValue is normalised, so this relies on the slider running from 0 to 1 as the
    // parameter does.
    outputFader.slider.setDoubleClickReturnValue (true, processor.parameter (Slot::output).getDefaultValue());
    thresholdKnob.setMouseDragSensitivity (thresholdDragPixels);
    thresholdValueLabel.passDragsTo (thresholdKnob);

    for (auto* caption : { &outputCaption, &processingCaption, &levelCaption })
        makeCentred (*caption, Palette::goldColour);

    addChildren (*this, outputFader, outputCaption, thresholdKnob, thresholdValueLabel, processingCaption, levelMeter,
                 levelCaption);
}

void ZibiloAudioProcessorEditor::addLowerControls()
{
    constexpr auto smallKnobInnerThickness = 0.1f;

    for (const auto& [knob, caption, valueLabel] : smallKnobs)
    {
        knob.setRailThickness (GUIKnob::defaultThickness, smallKnobInnerThickness);
        makeCentred (caption, Palette::goldColour, juce::Justification::centredTop);
        addChildren (*this, knob, caption, valueLabel);
    }

    makeCentred (bandRangeCaption, Palette::goldColour);
    // Points into bandRangeButtons, which is declared before varionControls and therefore outlives
    // it.
    varionControls.rowEndReference = &bandRangeButtons.buttons.back();
    // Set before bindControls runs, because setting an edge's value can already call it, and an
    // empty std::function throws when called.
    varionControls.frequencyRange.onBandMoved = [this] { bandRangeButtons.updateLitButton(); };

    addChildren (*this, bandRangeCaption, varionControls, bandRangeButtons, lookaheadBox);
}

void ZibiloAudioProcessorEditor::setTooltips()
{
    thresholdKnob.setTooltip ("Threshold of the de-esser");
    intensityKnob.setTooltip ("Strength of de-esser");
    sharpnessKnob.setTooltip ("Smoothness of de-essing onset");
    attackKnob.setTooltip ("Speed of de-esser compression");
    releaseKnob.setTooltip ("Speed of de-esser release");
    outputFader.setTooltip ("Output volume gain");
    // JUCE's tooltip window asks only the component right under the mouse, and where the inner
    // slider lies that is the slider, not the fader around it.
    outputFader.slider.setTooltip (outputFader.getTooltip());
    levelMeter.setTooltip ("Output audio level");
    lookaheadBox.lookaheadSwitch.setTooltip ("Extra clarity processing for de-esser");
}

void ZibiloAudioProcessorEditor::bindControls()
{
    // A list builds each binding in place and never moves it afterwards, whereas a growing vector
    // would have to move its elements.
    const auto bind = [this] (Slot::Index slot, auto& control)
    { bindings.emplace_back (processor.parameter (slot), control); };
    auto& panel = varionControls;

    bind (Slot::thresh, thresholdKnob);
    bind (Slot::output, outputFader.slider);
    bind (Slot::ratio, intensityKnob);
    bind (Slot::knee, sharpnessKnob);
    bind (Slot::bypass, bypassButton);
    bind (Slot::atk, attackKnob);
    bind (Slot::rel, releaseKnob);
    bind (Slot::lookahead, lookaheadBox.lookaheadSwitch);
    bind (Slot::filterSat, panel.filterSaturationSwitch);
    bind (Slot::audition, panel.audition);
    bind (Slot::hicut, panel.hicut);
    bind (Slot::oversample, panel.quality);
    bind (Slot::freqLo, panel.frequencyRange.lowSlider);
    bind (Slot::freqHi, panel.frequencyRange.highSlider);
    bind (Slot::msencode, panel.stereoMode);
    bind (Slot::stereolink, panel.stereoLink);
    bind (Slot::saturation, panel.saturation);
    bind (Slot::mix, panel.mix);
}

/** Attack, Release, Lookahead and the filter switch ask for no recording: their changes go into the next entry. */
void ZibiloAudioProcessorEditor::feedUndoHistory()
{
    auto& panel = varionControls;

    juce::Slider* const sliders[] { &outputFader.slider,
                                    &thresholdKnob,
                                    &sharpnessKnob,
                                    &intensityKnob,
                                    &panel.mix,
                                    &panel.quality,
                                    &panel.frequencyRange.lowSlider,
                                    &panel.frequencyRange.highSlider,
                                    &panel.stereoLink,
                                    &panel.stereoMode,
                                    &panel.hicut,
                                    &panel.saturation };

    // The history belongs to the processor and outlives the editor. The controls take their
    // listener lists with them when they go, so nothing has to be unsubscribed.
    for (auto* slider : sliders)
        slider->addListener (&processor.undoHistory);

    for (auto& button : bandRangeButtons.buttons)
        button.addListener (&processor.undoHistory);

    bypassButton.addListener (&processor.undoHistory);
}

void ZibiloAudioProcessorEditor::registerPopupValues()
{
    using Side = GUIPopupTextEditor::Side;

    // How far a slider's handle lies from the middle of its length.
    const auto handleOffset = [] (const NormalisedSlider& slider, int length)
    { return (slider.getNormalised() - 0.5f) * 0.95f * (float) length; };

    // The offset is negated because y grows downwards. With a fader 200 high at 0.75, handleOffset
    // gives 0.25 * 0.95 * 200 = 47.5, so the point lies 47.5 above the middle. handleOffset is
    // captured by value, as it is a local and the callback is meant for after this function has
    // returned.
    const auto besideFader = [this, handleOffset]
    {
        return juce::Point (-(float) outputFader.getWidth() / 2.3f,
                            -handleOffset (outputFader.slider, outputFader.getHeight()));
    };

    const auto addBar = [&] (NormalisedSlider& bar, Slot::Index slot)
    {
        popupEditor.add (bar, bar, processor.parameter (slot), Side::above,
                         [&bar, handleOffset] { return juce::Point (handleOffset (bar, bar.getWidth()), 0.0f); });
    };

    // An edge is asked for its handle and not for its value, since the handles of a narrow band
    // are drawn further apart than the values lie.
    const auto addEdge = [&] (GimpedSlider& edge, Slot::Index slot)
    {
        popupEditor.add (edge, edge, processor.parameter (slot), Side::above,
                         [&edge]
                         { return juce::Point (edge.getHandle().getCentreX() - (float) (edge.getWidth() / 2), 0.0f); });
    };

    popupEditor.add (outputFader, outputFader.slider, processor.parameter (Slot::output), Side::right, besideFader);
    addEdge (varionControls.frequencyRange.lowSlider, Slot::freqLo);
    addEdge (varionControls.frequencyRange.highSlider, Slot::freqHi);
    addBar (varionControls.saturation, Slot::saturation);
    addBar (varionControls.hicut, Slot::hicut);
}

void ZibiloAudioProcessorEditor::startUpdateCheck()
{
    // With the check switched off nothing is launched, and newestVersion keeps its initial 0.
    if (Enums::isUpdateCheckOn())
        processor.backgroundTasks.launch ([newest = newestVersion]
                                          { *newest = VersionChecker::getNewestVersion().versionNumber; });
}

//== Running ===========================================================================================================

void ZibiloAudioProcessorEditor::timerCallback()
{
    // Takes the number and leaves 0 behind, so one result is announced once. isNewer has to answer
    // false for 0, which it is given on each tick that finds no fresh result.
    if (VersionChecker::isNewer (newestVersion->exchange (0)))
        menuButton.announceUpdate();

    updateMeters();
}

// The value labels and the band buttons have no entry in bindings, so they are updated here by
// hand, after the bindings have brought the controls up to date.
void ZibiloAudioProcessorEditor::refreshGUI()
{
    for (auto& binding : bindings)
        binding.refresh();

    for (const auto& smallKnob : smallKnobs)
        smallKnob.valueLabel.updateText();

    thresholdValueLabel.updateText();
    bandRangeButtons.updateLitButton();
    repaint();
}

void ZibiloAudioProcessorEditor::switchSlot()
{
    processor.switchToOtherSlot();
    // Read back from the processor instead of flipped here, so the button cannot drift away from
    // the real slot.
    abButton.showSlot (processor.isOnSlotA());
}

void ZibiloAudioProcessorEditor::openMenu()
{
    menuButton.hideDot();
    // Has to be set before the menu becomes visible, so that the menu already knows of the update
    // when it appears.
    menu.updateAvailable = menuButton.isUpdateAvailable();
    menu.setVisible (true);
    // The argument gives the menu the keyboard focus as well as the top place.
    menu.toFront (true);
}
