/*
 * Adds to the fader a reduction bar, and a line and number for the held peak. On each tick
 * updatePeak turns the reduction into dB, settles the peak and its opacity and places the number,
 * and paint then draws from that state. The number belongs to the parent component, so it has to
 * follow the meter from parent to parent and be placed in the parent's coordinates.
 */
#include "editor/GUIFaderWithMeter.h"

#include "editor/CustomLookAndFeel.h"

GUIFaderWithMeter::GUIFaderWithMeter (juce::Range<int> scaleRangeDb, bool isMirrored)
    : GUIFader (scaleRangeDb, isMirrored)
{
    slider.setName (CustomLookAndFeel::meterName);
    setInterceptsMouseClicks (false, false);

    readout.setJustificationType (juce::Justification::centredLeft);
    readout.setInterceptsMouseClicks (false, false);
}

void GUIFaderWithMeter::resized()
{
    GUIFader::resized();

    const auto height = getWidth() / 5;
    readout.setFont (juce::Font ((float) height));
    readout.setSize (getWidth() / 2, height);

    // A label's own margins do not scale, and in a small window would leave no room for the number.
    readout.setBorderSize ({ 0, height / 4, 0, 0 });
}

void GUIFaderWithMeter::parentHierarchyChanged()
{
    // This also runs when a more distant ancestor changes; adding the readout again to the same
    // parent does no harm.
    if (auto* parent = getParentComponent())
        parent->addAndMakeVisible (readout);
    else if (auto* oldParent = readout.getParentComponent())
        oldParent->removeChildComponent (&readout);
}

juce::Rectangle<int> GUIFaderWithMeter::getBarColumn() const
{
    const auto width = getWidth() / 8;
    return mirrored ? getLocalBounds().removeFromRight (width) : getLocalBounds().removeFromLeft (width);
}

float GUIFaderWithMeter::getPeakY() const
{
    // The scale's end is at the top: on a scale from -24 to 0 and a height of 200, a peak of -6
    // lies at y 50.
    return ((float) scaleRange.getEnd() - peakReduction) / (float) scaleRange.getLength() * (float) getHeight();
}

void GUIFaderWithMeter::timerCallback()
{
    updatePeak (juce::Time::currentTimeMillis());
    repaint();
}

void GUIFaderWithMeter::updatePeak (juce::int64 nowMs)
{
    constexpr auto holdTimeMs = 3000;
    constexpr auto slightestPeakDb = -0.001f;

    // On the same scale a bar length of 0.25 gives -6 dB, so deeper means smaller.
    const auto reductionDb = (float) scaleRange.getEnd() - reduction * (float) scaleRange.getLength();

    // With no peak held the limit is -0.001, so a reduction of zero starts none. An equal
    // reduction does not renew the hold time.
    if (reductionDb < std::min (peakReduction, slightestPeakDb))
    {
        peakReduction = reductionDb;
        peakTime = nowMs;
    }

    const auto age = std::clamp ((float) (nowMs - peakTime) / holdTimeMs, 0.0f, 1.0f);
    // The fourth power keeps the mark bright for long and then drops it quickly: about 0.94 is
    // left after 1.5 seconds, 0.34 after 2.7.
    peakAlpha = 1.0f - std::pow (age, 4.0f);
    readout.setColour (juce::Label::textColourId, Palette::markerColour.withAlpha (peakAlpha));

    if (peakAlpha <= 0.0f)
    {
        // Forgets the faded peak, so that a shallower reduction can become the next one.
        peakReduction = 0.0f;
        return;
    }

    // Just below the line, starting a little to the left of the bar.
    const auto height = (float) readout.getHeight();
    const juce::Point offset ((int) ((float) getBarColumn().getX() - 0.365f * height),
                              (int) (getPeakY() + 0.6f * height));

    readout.setTopLeftPosition (getPosition() + offset);
    readout.setText (juce::String (std::abs (peakReduction), 1), juce::dontSendNotification);
}

void GUIFaderWithMeter::paint (juce::Graphics& g)
{
    constexpr auto peakLineThickness = 2.0f;

    GUIFader::paint (g);

    const auto bar = getBarColumn();
    g.setColour (Palette::markerColour);
    g.fillRect (bar.withHeight (std::max (0, (int) ((float) getHeight() * reduction))));

    // Clipped, because what stood out at either end would never be painted over.
    g.setColour (Palette::markerColour.withAlpha (peakAlpha));
    g.fillRect (bar.toFloat().getIntersection (
        bar.toFloat().withY (getPeakY() - peakLineThickness / 2.0f).withHeight (peakLineThickness)));
}
