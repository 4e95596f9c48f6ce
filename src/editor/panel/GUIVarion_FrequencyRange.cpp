/*
 * Lets a frequency band be edited by its edges or as a whole. Each edge has a slider of its own,
 * and a press between the handles drags both parameters together, inside one gesture for each. The
 * handles' positions depend on both values, so painting and hit tests go through the same handle
 * rectangles. Any change of the band ends in onBandMoved, which has to be set before an edge can
 * change.
 */
#include "editor/panel/GUIVarion_FrequencyRange.h"

#include "editor/panel/PanelSlider.h"

GUIVarion_FrequencyRange::GUIVarion_FrequencyRange (juce::AudioProcessorParameter& low,
                                                    juce::AudioProcessorParameter& high, GUIUndoRedo& history,
                                                    const CustomLookAndFeel& lookToUse)
    : lowParameter (low), highParameter (high), undoHistory (history), look (lookToUse)
{
    lowSlider.setDoubleClickReturnValue (true, lowParameter.getDefaultValue());
    highSlider.setDoubleClickReturnValue (true, highParameter.getDefaultValue());

    for (auto* slider : { &lowSlider, &highSlider })
    {
        slider->onValueChange = [this] { onBandMoved(); };
        slider->addMouseListener (this, true);
        addAndMakeVisible (slider);
    }
}

void GUIVarion_FrequencyRange::resized()
{
    // Both sliders share this component's local area, so a position means the same spot in all
    // three. mouseDoubleClick relies on that when it tests an event that came from a slider.
    lowSlider.setBounds (getLocalBounds());
    highSlider.setBounds (getLocalBounds());
}

juce::Rectangle<float> GUIVarion_FrequencyRange::getHandle (float side) const
{
    // However near or crossed the edges are, the handles stay far enough apart to be told from each other.
    constexpr auto leastHalfWidth = 0.03f;

    const auto low = lowSlider.getNormalised(), high = highSlider.getNormalised();
    // With a side of -1 or 1, edges at 0.50 and 0.52 are drawn at 0.48 and 0.54, and crossed ones
    // at 0.6 and 0.4 at 0.47 and 0.53.
    const auto position = (low + high) / 2.0f + side * std::max (leastHalfWidth, (high - low) / 2.0f);
    const auto width = 0.0225f * look.sizeReference;
    const auto cornerSize = getPanelCornerSize (look);

    return juce::Rectangle (position * ((float) getWidth() - width), 0.0f, width, (float) getHeight())
        .reduced (0.04f * cornerSize, 0.03f * cornerSize);
}

void GUIVarion_FrequencyRange::paint (juce::Graphics& g)
{
    const auto cornerSize = getPanelCornerSize (look);
    const auto lowHandle = lowSlider.getHandle(), highHandle = highSlider.getHandle();
    const auto band =
        getLocalBounds().withLeft ((int) lowHandle.getCentreX()).withRight ((int) highHandle.getCentreX());

    fillWell (g, *this, look);
    g.setColour (Palette::goldColour.withAlpha (Palette::halfAlpha));
    g.fillRoundedRectangle (band.toFloat(), cornerSize);

    g.setColour (Palette::goldColour);

    for (const auto& handle : { lowHandle, highHandle })
        g.fillRoundedRectangle (handle, 1.05f * cornerSize);
}

/** Presses on the handles arrive here too, and are left to their sliders. */
void GUIVarion_FrequencyRange::mouseDown (const juce::MouseEvent& event)
{
    bandDragging = event.eventComponent == this && event.mods.isLeftButtonDown()
                   && event.position.x > lowSlider.getHandle().getX()
                   && event.position.x < highSlider.getHandle().getRight();

    // Each step of a drag is measured from these values and not from the last step, so a band that
    // was squeezed against an end regains its width when the mouse comes back.
    lowAtPress = lowSlider.getNormalised();
    highAtPress = highSlider.getNormalised();
}

void GUIVarion_FrequencyRange::mouseDrag (const juce::MouseEvent& event)
{
    if (! bandDragging)
        return;

    // The gestures open on the first movement and not on the press, so a mere click tells the host
    // nothing.
    if (! std::exchange (gestureOpen, true))
    {
        lowParameter.beginChangeGesture();
        highParameter.beginChangeGesture();
    }

    // The same travel as the handles have: with 400 pixels of it, a drag of 40 shifts the band by
    // 0.1.
    const auto shift =
        (float) event.getDistanceFromDragStartX() / ((float) getWidth() - lowSlider.getHandle().getWidth());

    // At an end of the range one edge stops, and the band narrows.
    const auto move = [shift] (juce::AudioProcessorParameter& parameter, juce::Slider& slider, float atPress)
    {
        parameter.setValueNotifyingHost (std::clamp (atPress + shift, 0.0f, 1.0f));
        // Reads the value back, so the slider shows what the parameter has made of it.
        slider.setValue (parameter.getValue(), juce::dontSendNotification);
    };

    move (lowParameter, lowSlider, lowAtPress);
    move (highParameter, highSlider, highAtPress);
    // The sliders were set silently, so their onValueChange does not fire, and this one call
    // serves both edges.
    onBandMoved();
}

void GUIVarion_FrequencyRange::endBandDrag()
{
    bandDragging = false;

    // Without an open gesture this does nothing, so a click that never moved closes no gesture and
    // records no entry.
    if (std::exchange (gestureOpen, false))
    {
        lowParameter.endChangeGesture();
        highParameter.endChangeGesture();
        undoHistory.sliderDragEnded (nullptr);
    }
}

/** On one handle alone it resets that edge, and anywhere else both. */
void GUIVarion_FrequencyRange::mouseDoubleClick (const juce::MouseEvent& event)
{
    const auto onLow = lowSlider.getHandle().contains (event.position);
    const auto onHigh = highSlider.getHandle().contains (event.position);

    // Where the two handles overlap, both tests hold and both edges are reset.
    if (onLow || ! onHigh)
        setWithGesture (lowParameter, lowParameter.getDefaultValue());

    if (onHigh || ! onLow)
        setWithGesture (highParameter, highParameter.getDefaultValue());

    // The reset is the control's own write, which no drag of its sliders tells the undo history of.
    undoHistory.sliderDragEnded (nullptr);
    onBandMoved();
}
