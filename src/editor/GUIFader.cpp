/*
 * Lays a slider beside a column of numbers and turns the mouse events of the whole component into
 * calls on that slider. A press on the slider's half is forwarded and opens a drag, movement is
 * added to the value, and the release closes the drag. Movement and release count only while the
 * slider itself reports a drag, so a press beside it has no effect. A timer repaints the
 * component, which keeps the lit numbers in step with the value.
 */
#include "editor/GUIFader.h"

#include "editor/CustomLookAndFeel.h"

GUIFader::GUIFader (juce::Range<int> scaleRangeToUse, bool isMirrored)
    : scaleRange (scaleRangeToUse), mirrored (isMirrored)
{
    constexpr auto repaintPeriodMs = 16;

    slider.setColour (juce::Slider::backgroundColourId, Palette::darkerColour);
    slider.setColour (juce::Slider::trackColourId, Palette::trackColour);
    slider.setColour (juce::Slider::thumbColourId, Palette::goldColour);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider.setInterceptsMouseClicks (false, false);
    slider.setPaintingIsUnclipped (true);
    addAndMakeVisible (slider);

    setPaintingIsUnclipped (true);
    startTimer (repaintPeriodMs);
}

void GUIFader::resized()
{
    constexpr auto shortestDrag = 20;

    auto area = getLocalBounds();
    slider.setBounds (mirrored ? area.removeFromRight (getWidth() / 2) : area.removeFromLeft (getWidth() / 2));
    slider.setMouseDragSensitivity (std::max (getHeight(), shortestDrag));
}

juce::Rectangle<float> GUIFader::getThumbArea() const
{
    const auto width = (float) getWidth();
    const auto height = width / CustomLookAndFeel::thumbAspect;
    // The top edge is 0 at full value and the height less the thumb at zero, so the thumb never
    // leaves the fader.
    return { 0.0f, (1.0f - slider.getNormalised()) * ((float) getHeight() - height), width, height };
}

void GUIFader::paint (juce::Graphics& g)
{
    constexpr auto numSteps = 6;
    constexpr auto lightsUpEarlyBySteps = 0.111f;

    const auto margin = (int) (0.2f * (float) getWidth());
    auto column = (mirrored ? getLocalBounds().withTrimmedRight (margin) : getLocalBounds().withTrimmedLeft (margin))
                      .withTrimmedLeft ((int) (0.1f * (float) getWidth()));

    // Numbers and gaps take turns, a row each.
    const auto rowHeight = getHeight() / (2 * numSteps + 1);
    g.setFont (0.85f * (float) rowHeight);

    // Rows are taken from the bottom up, so step 0 is the lowest number. Seven numbers and the six
    // gaps between them fill the 13 rows.
    for (int step = 0; step <= numSteps; ++step)
    {
        const auto number = (float) scaleRange.getStart() + (float) (scaleRange.getLength() * step) / numSteps;
        // Step 3 lights at about 0.481 and not at 0.5, and step 0 is lit even at zero.
        const auto isLit = ((float) step - lightsUpEarlyBySteps) / numSteps <= slider.getNormalised();

        g.setColour (isLit ? Palette::goldColour : Palette::trackColour);
        g.drawText (juce::String ((double) number), column.removeFromBottom (rowHeight), juce::Justification::centred,
                    false);
        column.removeFromBottom (rowHeight);
    }
}

void GUIFader::mouseDown (const juce::MouseEvent& event)
{
    if (! slider.getBounds().toFloat().contains (event.position))
        return;

    // The slider's press opens the change gesture, unless it is an Alt-click, which resets the value inside a gesture
    // of its own and starts no drag.
    slider.setSliderSnapsToMousePosition (! getThumbArea().contains (event.position));
    // The snap mode must be set before this call, because the slider decides on the press whether
    // to jump. The event's y needs no conversion, as the slider has the fader's top and height.
    slider.mouseDown (event);
    lastMousePosition = event.position;
}

void GUIFader::mouseDrag (const juce::MouseEvent& event)
{
    // Positive when the pointer moves up, since y grows downwards. Over a travel of 200 pixels,
    // going from y 80 to y 70 adds 0.05 to the value.
    const auto rise = std::exchange (lastMousePosition, event.position).y - event.position.y;

    // At once, or the drag's last value would reach the host after the gesture's end.
    if (isDragging())
        slider.setValue (slider.getValue() + rise / getTravel(), juce::sendNotificationSync);
}

void GUIFader::mouseUp (const juce::MouseEvent& event)
{
    if (isDragging())
        slider.mouseUp (event);
}

void GUIFader::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (! slider.getBounds().toFloat().contains (event.position))
        return;

    if (getThumbArea().contains (event.position))
        return slider.mouseDoubleClick (event);

    // Opens a gesture around the single change, as no drag is running that could supply one.
    const juce::Slider::ScopedDragNotification gesture (slider);
    slider.setValue (1.0f - event.position.y / getTravel(), juce::sendNotificationSync);
}

//======================================================================================================================
GUIFader::LabelDoubleClick::LabelDoubleClick (juce::Component& labelToWatch, juce::Component& targetToUse)
    : label (labelToWatch), target (targetToUse)
{
    label.addMouseListener (this, true);
}

void GUIFader::LabelDoubleClick::mouseDown (const juce::MouseEvent& event)
{
    constexpr juce::uint32 doubleClickTimeMs = 300;
    // Each press stores its time, so three presses at 1000, 1250 and 1500 ms act as two
    // double-clicks. The unsigned difference stays right when the counter wraps.
    const auto now = juce::Time::getMillisecondCounter();

    // The press is not passed on: at the caption's coordinates it would throw a fader to the top for an instant.
    if (now - std::exchange (lastClickTime, now) < doubleClickTimeMs)
        target.mouseDoubleClick (event);
}
