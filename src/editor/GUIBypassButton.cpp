/*
 * Draws the icon from a path in the unit square and makes it pulse by timer. A change of the
 * button's state passes the toggle on to the overlay and starts the timer, which stops itself at
 * its first tick with the toggle off.
 */
#include "editor/GUIBypassButton.h"

#include "editor/Layout.h"

namespace
{
constexpr auto pi = juce::MathConstants<float>::pi;
constexpr auto pulsePeriodMs = 60;
} // namespace

GUIBypassButton::GUIBypassButton (GUIBypassOverlay& overlayToShow) : overlay (overlayToShow)
{
    // The stem, then the ring's outer and inner edge, which leave a gap for the stem.
    icon.addRoundedRectangle (0.45f, 0.0f, 0.1f, 0.47f, 0.05f);
    icon.addCentredArc (0.5f, 0.555f, 0.5f, 0.445f, 0.0f, 2.1f * pi, 3.9f * pi, true);
    icon.addCentredArc (0.5f, 0.555f, 0.415f, 0.36f, 0.0f, 3.86f * pi, 2.14f * pi, false);
    icon.closeSubPath();

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void GUIBypassButton::buttonStateChanged()
{
    overlay.setBypassed (getToggleState());
    startTimer (pulsePeriodMs);
    repaint();
}

void GUIBypassButton::timerCallback()
{
    if (getToggleState())
    {
        // The squared sine repeats after one unit of phase, so the wrap from 0.96 to 0.02 shows no
        // jump.
        pulsePhase = std::fmod (pulsePhase + pulsePeriodMs * 0.001f, 1.0f);
        return repaint();
    }

    getTopLevelComponent()->repaint();
    stopTimer();
}

void GUIBypassButton::paint (juce::Graphics& g)
{
    constexpr auto dimmestAlpha = 0.15f;
    const auto pulse = juce::jmap (juce::square (std::sin (pi * pulsePhase)), dimmestAlpha, 1.0f);

    g.setColour (juce::Colours::white.withAlpha (getToggleState() ? pulse : 1.0f));
    g.fillPath (icon, unitSquareTo (*this));
}
