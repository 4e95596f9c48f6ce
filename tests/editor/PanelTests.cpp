/*
 * Checks the panel's layout at its design size, where expected bounds can be written as whole
 * numbers. Controls are reached as members of the panel, captions and scale labels by the text
 * they show.
 */
#include "support/WithEditor.h"

namespace
{
using Bounds = juce::Rectangle<int>;

// Searches direct children only. The countdown runs on matches alone, so occurrence 1 skips the
// first label with this text and returns the second. It throws if there is none, which fails the
// test, so callers get a valid reference.
const juce::Label& labelReading (const juce::Component& panel, const juce::String& text, int occurrence = 0)
{
    for (const auto* child : panel.getChildren())
        if (const auto* label = dynamic_cast<const juce::Label*> (child); label != nullptr && label->getText() == text)
            if (occurrence-- == 0)
                return *label;

    throw std::runtime_error ("no label reads " + text.toStdString());
}

struct Panel : WithEditor
{
};
} // namespace

/** The panel's own units are 635 x 143: at that size every child sits at whole design units. */
TEST_F (Panel, LaysItsChildrenOutInItsOwnUnits)
{
    auto& panel = editor->varionControls;
    panel.setBounds (0, 0, 635, 143);

    const std::pair<const juce::Component&, Bounds> controls[] {
        { panel.mix, { 22, 25, 79, 31 } },
        { panel.quality, { 117, 25, 80, 31 } },
        { panel.audition, { 213, 25, 116, 31 } },
        { panel.frequencyRange, { 345, 25, 268, 31 } },
        { panel.stereoLink, { 22, 108, 79, 31 } },
        { panel.stereoMode, { 117, 108, 102, 31 } },
        { panel.hicut, { 235, 108, 144, 31 } },
        { panel.saturation, { 395, 108, 144, 31 } },
        { panel.filterSaturationSwitch, { 553, 108, 60, 31 } },
    };

    for (const auto& [control, bounds] : controls)
        EXPECT_EQ (control.getBounds(), bounds) << &control - &controls[0].first;

    // A caption overlaps the top of its control by 7.5 % of the control's height.
    const std::pair<const char*, Bounds> labels[] {
        { "mix", { 22, -3, 79, 31 } },    { "frequency range", { 345, -3, 268, 31 } },
        { "mode", { 117, 80, 102, 31 } }, { "saturation", { 395, 80, 144, 31 } },
        { "1kHz", { 343, 0, 67, 23 } },   { "3kHz", { 234, 84, 48, 23 } },
    };

    // At a height of 31 the overlap is 2.3 units and takes up 3 in whole numbers: the "mix"
    // caption ends at 28 over a control that starts at 25, and "mode" ends at 111 over one at 108.
    for (const auto& [text, bounds] : labels)
        EXPECT_EQ (labelReading (panel, text).getBounds(), bounds) << text;

    // Two scales end in this text. The second label ends at x 379, as the hicut control does.
    EXPECT_EQ (labelReading (panel, "20kHz", 0).getBounds(), Bounds (548, 0, 67, 23));
    EXPECT_EQ (labelReading (panel, "20kHz", 1).getBounds(), Bounds (331, 84, 48, 23));
}
