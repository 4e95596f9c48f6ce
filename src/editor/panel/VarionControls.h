/*
 * Holds the controls, their captions and a table that pairs the two, so that the constructor and
 * the caption layout can treat every pair alike. The order of the members matters: the table
 * refers to captions and controls and comes after both. Layout is split into private steps that
 * resized() runs, and the row areas they leave behind are what paint() fills.
 */
#pragma once

#include "editor/GUISimpleButton.h"
#include "editor/Layout.h"
#include "editor/panel/AmountBar.h"
#include "editor/panel/GUIVarion_Audition.h"
#include "editor/panel/GUIVarion_FrequencyRange.h"
#include "editor/panel/GUIVarion_Quality.h"
#include "editor/panel/GUIVarion_StereoMode.h"
#include "editor/panel/PercentBox.h"
#include "processor/VeltranoAudioProcessor.h"

/** The panel of extra controls: two gold rows, with a caption over each control. It lays them out and leaves binding
   them to its owner. Message thread only.
*/
class VarionControls final : public juce::Component
{
public:
    VarionControls (const VeltranoAudioProcessor&, GUIUndoRedo&, const CustomLookAndFeel&);

    void paint (juce::Graphics&) override;
    void resized() override;

    GUIVarion_Mix mix;
    GUIVarion_Quality quality;
    GUIVarion_Audition audition;
    GUIVarion_FrequencyRange frequencyRange;

    GUIVarion_StereoLink stereoLink;
    GUIVarion_StereoMode stereoMode;
    GUIVarion_Hicut hicut;
    GUIVarion_Saturation saturation;
    GUISimpleButton filterSaturationSwitch;

    /** If set, both rows end at this component's right edge. */
    const juce::Component* rowEndReference = nullptr;

private:
    /* Must run before the other two, which read the bounds it sets. */
    void placeControls (const DesignScale&);
    void placeCaptions();
    void placeScaleLabels (const DesignScale&);
    juce::Rectangle<float> getRowArea (const DesignScale&, float designY) const;

    /* Declared after the controls and so not yet bound while they are constructed, which is why
       the constructor passes them its own argument instead. */
    const CustomLookAndFeel& look;
    /* Computed in resized() and kept for paint(), so a change to the row geometry needs a new
       layout before it shows. */
    juce::Rectangle<float> topRowArea, bottomRowArea;

    juce::Label mixCaption { {}, "mix" };
    juce::Label qualityCaption { {}, "quality" };
    juce::Label auditionCaption { {}, "audition" };
    juce::Label frequencyRangeCaption { {}, "frequency range" };
    juce::Label linkCaption { {}, "link" };
    juce::Label modeCaption { {}, "mode" };
    juce::Label hicutCaption { {}, "hi-cut" };
    juce::Label saturationCaption { {}, "saturation" };

    /* These texts are fixed and do not follow a change of the parameters' ranges. */
    juce::Label rangeLowScale { {}, "1kHz" };
    juce::Label rangeHighScale { {}, "20kHz" };
    juce::Label hicutLowScale { {}, "3kHz" };
    juce::Label hicutHighScale { {}, "20kHz" };

    /* The entries are references, so captions and controls must stay declared above. A new control
       needs an entry and a larger count here, and its bounds in placeControls(). */
    const struct
    {
        juce::Label& caption;
        juce::Component& control;
    } captioned[8] { { mixCaption, mix },           { qualityCaption, quality },
                     { auditionCaption, audition }, { frequencyRangeCaption, frequencyRange },
                     { linkCaption, stereoLink },   { modeCaption, stereoMode },
                     { hicutCaption, hicut },       { saturationCaption, saturation } };
};
