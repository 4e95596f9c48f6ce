#pragma once

#include "editor/FocusRest.h"
#include "editor/GUIABButton.h"
#include "editor/GUIBypassButton.h"
#include "editor/GUIFaderWithMeter.h"
#include "editor/GUIFourButtons.h"
#include "editor/GUIKnobWithMeter.h"
#include "editor/GUILookAheadBox.h"
#include "editor/GUIMenuButton.h"
#include "editor/GUIPopupTextEditor.h"
#include "editor/Layout.h"
#include "editor/SliderAndProcessorValueLinker.h"
#include "editor/VeltranoEditor.h"
#include "editor/VeltranoLogo.h"
#include "editor/panel/VarionControls.h"
#include "menu/GUIMenu.h"
#include "processor/ZibiloAudioProcessor.h"

#include <list>

/** The plug-in's window. It holds nothing that must survive it: that is all in the processor. Message thread only. */
class ZibiloAudioProcessorEditor final : public VeltranoEditor, private juce::Timer
{
public:
    /** The size that the layout is given in. */
    static constexpr float designWidth = 738.0f;
    static constexpr float designHeight = 1046.0f;

    explicit ZibiloAudioProcessorEditor (ZibiloAudioProcessor&);
    ~ZibiloAudioProcessorEditor() override;

    /** Resizes the window to a multiple of the design size. */
    void setGuiScale (float scale);

    void refreshGUI() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Shows the update notice when it is due, and moves the meters by one frame. */
    void timerCallback() override;

    ZibiloAudioProcessor& processor;
    const std::shared_ptr<CustomLookAndFeel> customLookAndFeel;

    GUIBypassOverlay bypassOverlay;
    GUIBypassButton bypassButton { bypassOverlay };
    GUIABButton abButton { *customLookAndFeel };
    GUIMenuButton menuButton;
    VeltranoLogo logo;

    GUIFader outputFader { { -10, 20 }, false };
    GUIFaderWithMeter levelMeter { { -60, 0 }, true };

    GUIKnobWithMeter thresholdKnob { processor.parameter (Slot::thresh) };
    GUIKnob intensityKnob { processor.parameter (Slot::ratio) };
    GUIKnob sharpnessKnob { processor.parameter (Slot::knee) };
    GUIKnob attackKnob { processor.parameter (Slot::atk) };
    GUIKnob releaseKnob { processor.parameter (Slot::rel) };

    GUISliderLabel thresholdValueLabel { processor.parameter (Slot::thresh), thresholdKnob };
    GUISliderLabel intensityValueLabel { processor.parameter (Slot::ratio), intensityKnob };
    GUISliderLabel sharpnessValueLabel { processor.parameter (Slot::knee), sharpnessKnob };
    GUISliderLabel attackValueLabel { processor.parameter (Slot::atk), attackKnob };
    GUISliderLabel releaseValueLabel { processor.parameter (Slot::rel), releaseKnob };

    GUIFourButtons bandRangeButtons { processor.parameter (Slot::freqLo), processor.parameter (Slot::freqHi) };
    GUILookAheadBox lookaheadBox { processor.parameter (Slot::lookahead), *customLookAndFeel };
    VarionControls varionControls { processor, processor.undoHistory, *customLookAndFeel };

    juce::Label titleLabel { {}, "Zibilo" };
    juce::Label tagLineLabel { {}, "Natural Sounding De-Esser" };
    juce::Label makerLabel { {}, "Veltrano" };
    juce::Label processingCaption { {}, "PROCESSING" };
    juce::Label outputCaption { {}, "Output" };
    juce::Label levelCaption { {}, "Level" };
    juce::Label bandRangeCaption { {}, "Frequency Range" };
    juce::Label intensityCaption { {}, "Intensity" };
    juce::Label sharpnessCaption { {}, "Sharpness" };
    juce::Label attackCaption { {}, "Attack" };
    juce::Label releaseCaption { {}, "Release" };

    GUIPopupTextEditor popupEditor { *customLookAndFeel };
    GUIMenu menu { *this };

private:
    struct SmallKnob
    {
        GUIKnob& knob;
        juce::Label& caption;
        GUISliderLabel& valueLabel;
    };

    /** Repaints the whole window once a burst of resizes is over, for hosts that follow a resize late. */
    struct TopLevelWindowDelayedRepainter final : juce::Timer
    {
        explicit TopLevelWindowDelayedRepainter (juce::Component& component) : owner (component) {}
        void timerCallback() override;

        juce::Component& owner;
    };

    // ZibiloAudioProcessorEditor.cpp
    void addHeaderAndFooter();
    void addMainControls();
    void addLowerControls();
    void setTooltips();
    void bindControls();
    void feedUndoHistory();
    void registerPopupValues();
    void startUpdateCheck();
    void switchSlot();
    void openMenu();

    // EditorLayout.cpp
    void applyStoredScale();
    void placeChildren (const DesignScale&);
    void setFonts();
    void placeSmallKnobLabels (const SmallKnob&);
    void placeLookaheadBox (const DesignScale&);

    // EditorMeters.cpp
    void updateMeters();

    static constexpr int tooltipDelayMs = 1500;

    const SmallKnob smallKnobs[4] { { intensityKnob, intensityCaption, intensityValueLabel },
                                    { sharpnessKnob, sharpnessCaption, sharpnessValueLabel },
                                    { attackKnob, attackCaption, attackValueLabel },
                                    { releaseKnob, releaseCaption, releaseValueLabel } };

    GUIFader::LabelDoubleClick outputCaptionClicks { outputCaption, outputFader.slider };
    GUIFader::LabelDoubleClick processingCaptionClicks { processingCaption, thresholdKnob };
    GUIFader::LabelDoubleClick intensityCaptionClicks { intensityCaption, intensityKnob };
    GUIFader::LabelDoubleClick sharpnessCaptionClicks { sharpnessCaption, sharpnessKnob };

    FocusRest focusRest;

    juce::TooltipWindow tooltipWindow { this, tooltipDelayMs };
    TopLevelWindowDelayedRepainter delayedRepainter { *this };
    std::list<SliderAndProcessorValueLinker> bindings;

    /** The part of the window that the design's proportions fill. */
    float contentWidth = 0.0f;
    float contentHeight = 0.0f;

    std::vector<float> meterFrame;

    /** Set by the update check, which runs among the processor's tasks, and taken by the timer. Closing the editor
        never waits for the check: the check may outlast the editor, and shares only this with it.
    */
    const std::shared_ptr<std::atomic<int>> newestVersion = std::make_shared<std::atomic<int>> (0);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZibiloAudioProcessorEditor)
};
