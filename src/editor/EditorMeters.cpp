// The ring around the threshold knob, the gain-reduction bar and the level meter.

#include "editor/ZibiloAudioProcessorEditor.h"

namespace
{
/** Where a linear magnitude lies on a dB scale, from 0 to 1. */
float proportionOf (float magnitude, juce::Range<float> scaleDb)
{
    return std::clamp ((20.0f * std::log10 (magnitude) - scaleDb.getStart()) / scaleDb.getLength(), 0.0f, 1.0f);
}

/** A meter rises at once, and closes only a part of the gap when it falls. */
float follow (float shown, float target, double smoothing)
{
    return std::max (target, (float) (shown + (target - shown) * smoothing));
}
} // namespace

/** Ends at the first collector that has no frame. */
void ZibiloAudioProcessorEditor::updateMeters()
{
    const auto readFrom = [this] (GUIMeterValueTimer& collector)
    {
        collector.readFrame (meterFrame);
        return ! meterFrame.empty();
    };

    const juce::Range meterScaleDb ((float) levelMeter.scaleRange.getStart(), (float) levelMeter.scaleRange.getEnd());

    if (! readFrom (processor.detectorMeter))
        return;

    const auto detected = proportionOf (std::ranges::max (meterFrame), processor.rangeOf (Slot::thresh).getRange());
    thresholdKnob.setMeterLevel (follow (thresholdKnob.getMeterLevel(), detected, processor.levelMeterSmoothing));

    if (! readFrom (processor.gainReductionMeter))
        return;

    const auto reduction = 1.0f - proportionOf (std::ranges::min (meterFrame), meterScaleDb);
    levelMeter.reduction = follow (levelMeter.reduction, reduction, processor.reductionMeterSmoothing);

    if (! readFrom (processor.inputMeter))
        return;

    const auto level = proportionOf (std::ranges::max (meterFrame), meterScaleDb);
    levelMeter.slider.setValue (follow (levelMeter.slider.getNormalised(), level, processor.levelMeterSmoothing),
                                juce::dontSendNotification);
}
