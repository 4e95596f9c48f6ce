#pragma once

#include "editor/GUIFader.h"

/** The level meter: a fader that takes no input and shows a level. A gain-reduction bar hangs from its top, and the
    deepest reduction of the last three seconds is marked by a fading line and a number. Message thread only.
*/
class GUIFaderWithMeter final : public GUIFader
{
public:
    GUIFaderWithMeter (juce::Range<int> scaleRangeDb, bool mirrored);

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;

    /** Takes a deeper reduction as the new peak, and fades the held one. The meter's timer calls it. */
    void updatePeak (juce::int64 nowMs);

    /** The bar's length, from 0 to 1. */
    float reduction = 0.0f;

    /** It stands out beyond the meter's bounds, and so is a child of the meter's parent. */
    juce::Label readout;

private:
    void timerCallback() override;

    juce::Rectangle<int> getBarColumn() const;
    float getPeakY() const;

    float peakReduction = 0.0f; ///< In dB; 0 is none.
    juce::int64 peakTime = 0;
    float peakAlpha = 0.0f;
};
