/*
 * Keeps four preset buttons and two band-edge parameters in step. A click writes both edges, but
 * the lit button is worked out from the parameters and not remembered from the click. A timer
 * repeats that check, so changes made elsewhere show as well.
 */
#include "editor/GUIFourButtons.h"

#include "dsp/Laws.h"
#include "editor/Palette.h"
#include "processor/Parameters.h"

namespace
{
// A button and its range share an index, so the order here is the order in the row.
constexpr struct
{
    const char* name;
    float lowHz, highHz;
} bandEdges[] {
    { "Low-hi", 1000, 4000 }, { "Mid-hi", 2000, 4000 }, { "High", 5000, 10000 }, { "Hi-end", 5000, 20000 }
};
} // namespace

GUIFourButtons::GUIFourButtons (juce::AudioProcessorParameter& low, juce::AudioProcessorParameter& high)
    : lowEdge (low), highEdge (high)
{
    constexpr auto recheckPeriodMs = 100;

    for (std::size_t index = 0; index < buttons.size(); ++index)
    {
        auto& button = buttons[index];
        button.setButtonText (bandEdges[index].name);
        button.setColour (juce::TextEditor::highlightColourId, Palette::goldColour);
        button.setColour (juce::TextEditor::backgroundColourId, Palette::darkerColour);
        button.onClick = [this, index] { choose (index); };
        addAndMakeVisible (button);
    }

    setInterceptsMouseClicks (false, true);
    updateLitButton();
    startTimer (recheckPeriodMs);
}

void GUIFourButtons::choose (std::size_t index)
{
    setWithGesture (lowEdge, bandEdgeLaw.toNormalised (bandEdges[index].lowHz));
    setWithGesture (highEdge, bandEdgeLaw.toNormalised (bandEdges[index].highHz));
    updateLitButton();
}

void GUIFourButtons::updateLitButton()
{
    // A frequency may come back slightly changed from its normalised form, so an exact comparison
    // could miss.
    constexpr auto toleranceHz = 0.1f;

    const auto lowHz = bandEdgeLaw.toHz (lowEdge.getValue());
    // A high edge below the low one counts as equal to it, which matches no range in the table.
    const auto highHz = std::max (bandEdgeLaw.toHz (highEdge.getValue()), lowHz);

    for (std::size_t index = 0; index < buttons.size(); ++index)
    {
        const auto& range = bandEdges[index];
        const auto matches =
            std::abs (lowHz - range.lowHz) < toleranceHz && std::abs (highHz - range.highHz) < toleranceHz;
        // With a notification JUCE would report a click, and a mere check would write the
        // parameters.
        buttons[index].setToggleState (matches, juce::dontSendNotification);
    }
}

void GUIFourButtons::resized()
{
    // As fractions of the row, which the last button ends flush with.
    constexpr auto buttonWidth = 0.21625f;
    // Three pitches and one width add up to 1: in a row of 800 the last button starts at 627 and
    // is 173 wide.
    constexpr auto pitch = 0.26125002f;

    const auto width = (float) getWidth();

    for (std::size_t index = 0; index < buttons.size(); ++index)
        buttons[index].setBounds (juce::roundToInt ((float) index * pitch * width), 0,
                                  juce::roundToInt (buttonWidth * width), getHeight());
}
