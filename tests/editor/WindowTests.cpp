/*
 * Checks the editor as a whole: its size and stored scale, the layout in odd shapes, the meters,
 * and its look beside another instance. The scale is a setting shared by all editors, read when
 * one opens and written when one is resized, so tests set it before they open a window. Meter
 * tests feed the processor's collectors by hand and call timerCallback() themselves, with no wait
 * for a real timer.
 */
#include "processor/Enums.h"
#include "support/WithEditor.h"

using Window = WithEditor;
using Bounds = juce::Rectangle<int>;

TEST_F (Window, OpensAtTheStoredScaleIfThatIsAUsableNumber)
{
    // The size is 738 x 1046 times the scale with the fraction dropped: 0.52 gives 383.76 and
    // 543.92, so 383 x 543. 0.25 is still accepted, while 0.24, 4.01 and whatever is not a number
    // fall back to 0.65.
    const std::pair<const char*, Point> cases[] { { "0.52", { 383, 543 } },  { "0.25", { 184, 261 } },
                                                  { "words", { 479, 679 } }, { "nan", { 479, 679 } },
                                                  { "0.24", { 479, 679 } },  { "-1", { 479, 679 } },
                                                  { "4.01", { 479, 679 } } };

    for (const auto& [stored, size] : cases)
    {
        closeEditor();
        Enums::setSetting (Enums::uiScale, stored);
        openEditor();

        EXPECT_EQ (editor->getLocalBounds().getBottomRight(), size) << stored;
    }

    // The last case stored "4.01", so opening has also replaced the refused value in the settings.
    EXPECT_EQ (Enums::getSettings()[Enums::uiScale], "0.65");
}

TEST_F (Window, KeepsTheDesignsProportionsInAnyShape)
{
    EXPECT_EQ (editor->logo.getBounds(), Bounds (32, 22, 45, 21));
    EXPECT_EQ (editor->thresholdKnob.getBounds(), Bounds (131, 90, 217, 217));

    // The tighter side sets the scale: 1000 x 1046 would allow 1.36 in width but only 1.00 in
    // height. All three shapes therefore give the same bounds.
    for (const auto& size : { Point (738, 1046), Point (1000, 1046), Point (738, 1200) })
    {
        editor->setSize (size.x, size.y);

        EXPECT_EQ (Enums::getSettings()[Enums::uiScale], "1.00");
        EXPECT_EQ (editor->thresholdValueLabel.getBounds(), Bounds (324, 291, 90, 30));
        EXPECT_EQ (editor->lookaheadBox.getBounds(), Bounds (562, 662, 109, 126));
        EXPECT_EQ (editor->intensityValueLabel.getBounds(), Bounds (78, 787, 68, 25));
        EXPECT_EQ (editor->bandRangeButtons.buttons[3].getBounds(), Bounds (473, 0, 131, 47));
    }

    auto& panel = editor->varionControls;
    panel.setSize (635, 143);
    EXPECT_EQ (panel.frequencyRange.getBounds(), Bounds (345, 25, 268, 31));
    EXPECT_EQ (panel.saturation.getBounds(), Bounds (395, 108, 144, 31));
    EXPECT_EQ (panel.filterSaturationSwitch.getBounds(), Bounds (553, 108, 60, 31));
}

TEST_F (Window, MetersRiseAtOnceAndFallByTwoFifthsPerTick)
{
    const auto tick = [this] (float level, float gain)
    {
        for (const auto& [collector, value] : { std::pair (&processor.detectorMeter, level),
                                                { &processor.inputMeter, level },
                                                { &processor.gainReductionMeter, gain } })
        {
            // readBlock() takes an array of channel pointers, so a single channel is passed as the
            // address of one pointer. One sample is enough to make a frame here.
            const auto* channel = &value;
            collector->prepareToPlay (60.0, 1, 1, 60.0);
            collector->readBlock (&channel, 1, 1);
        }

        editor->timerCallback();
    };

    // Uses up the first read after opening, at which the collectors drop what they hold. Without
    // it the first tick would be lost.
    editor->timerCallback();
    tick (0.1f, 0.5f);
    // A level of 0.1 is -20 dB, two thirds of the way up from -60. A gain of 0.5 is 6.02 dB of
    // reduction, and 6.02 / 60 is 0.1003.
    EXPECT_NEAR (editor->thresholdKnob.getMeterLevel(), 2.0 / 3.0, 1e-5);
    EXPECT_NEAR (editor->levelMeter.reduction, 0.1003, 1e-4);

    tick (2.0f, 0.5f);
    tick (0.0f, 1.0f);
    // 2.0 is above full scale and stops at 1. One tick of silence leaves 0.6 of that, and the
    // reduction falls likewise from 0.1003 to 0.0602.
    EXPECT_NEAR (editor->thresholdKnob.getMeterLevel(), 0.6, 1e-5);
    EXPECT_NEAR (editor->levelMeter.slider.getValue(), 0.6, 1e-5);
    EXPECT_NEAR (editor->levelMeter.reduction, 0.0602, 1e-4);
}

TEST_F (Window, AMeterMovesOnlyWhenTheOneBeforeItHasAFrame)
{
    const auto feed = [] (GUIMeterValueTimer& collector, float value)
    {
        const auto* channel = &value;
        collector.readBlock (&channel, 1, 1);
    };

    // Each collector drops what it held at its first read after the window opened.
    std::vector<float> frame;

    for (auto* collector : { &processor.detectorMeter, &processor.inputMeter, &processor.gainReductionMeter })
    {
        collector->prepareToPlay (60.0, 1, 1, 60.0);
        // Makes that first read now, so that the frames fed below are kept.
        collector->readFrame (frame);
    }

    // The detector has nothing yet: the bar and the level wait, and keep their frames.
    feed (processor.gainReductionMeter, 0.5f);
    feed (processor.inputMeter, 1.0f);
    editor->timerCallback();
    EXPECT_EQ (editor->levelMeter.reduction, 0.0f);
    EXPECT_EQ (editor->levelMeter.slider.getValue(), 0.0);

    // Only this frame was lacking. The two fed earlier now take effect in the same callback: the
    // input level of 1.0 fills its bar, and the gain of 0.5 shows as 0.1003.
    feed (processor.detectorMeter, 0.1f);
    editor->timerCallback();
    EXPECT_NEAR (editor->thresholdKnob.getMeterLevel(), 2.0 / 3.0, 1e-5);
    EXPECT_NEAR (editor->levelMeter.reduction, 0.1003, 1e-4);
    EXPECT_EQ (editor->levelMeter.slider.getValue(), 1.0);
}

TEST_F (Window, HoldsTheDeepestReductionForThreeSeconds)
{
    // The text is the reduction times 60. A deeper value replaces the peak at once and restarts
    // its time, here at 100 ms. Halfway, at 1600, the alpha is 1 - 0.5^4 = 0.9375. At 3100 it is 0
    // but the peak still holds, and past that the current 0.05 takes over as "3.0".
    const struct
    {
        int timeMs;
        float reduction;
        const char* text;
        float alpha;
    } steps[] { { 0, 0.1f, "6.0", 1.0f },
                { 100, 0.2f, "12.0", 1.0f },
                { 1600, 0.05f, "12.0", 0.9375f },
                { 3100, 0.05f, "12.0", 0.0f },
                { 3116, 0.05f, "3.0", 1.0f } };

    auto& meter = editor->levelMeter;

    for (const auto& [timeMs, reduction, text, alpha] : steps)
    {
        meter.reduction = reduction;
        meter.updatePeak (timeMs);

        EXPECT_EQ (meter.readout.getText(), text);
        EXPECT_NEAR (meter.readout.findColour (juce::Label::textColourId).getFloatAlpha(), alpha, 0.005f) << timeMs;
    }
}

TEST_F (Window, KeepsItsLookWhenAnotherInstancesEditorComesOrGoes)
{
    // Comparing the encoded bytes is enough: the same picture gives the same PNG.
    const auto pixelsOf = [] (juce::Component& component)
    {
        juce::MemoryOutputStream bytes;
        juce::PNGImageFormat().writeImageToStream (component.createComponentSnapshot (component.getLocalBounds()),
                                                   bytes);
        return bytes.getMemoryBlock();
    };

    const auto alone = pixelsOf (*editor);
    ZibiloAudioProcessor other;

    std::optional<EditorWindow> otherWindow (std::in_place, other, 700);
    otherWindow->editor->setSize (307, 435);
    otherWindow.reset();
    EXPECT_TRUE (pixelsOf (*editor) == alone);

    // Resizing the other editor has stored its small scale. Without this line the new window would
    // open at another size and could not match the first picture.
    Enums::setSetting (Enums::uiScale, "0.65");
    otherWindow.emplace (other, 700);
    closeEditor();
    EXPECT_TRUE (pixelsOf (*otherWindow->editor) == alone);
    EXPECT_EQ (juce::Font (12.0f).getTypefacePtr()->getName(), "Lato");
}

TEST_F (Window, PutsATooltipOnTheSideOfThePointerThatHasRoom)
{
    auto& look = *editor->customLookAndFeel;

    // The middle of the 400 wide area decides. At 199 the tooltip starts 20 to the right of the
    // pointer, and at 200 it lies on the left and ends at the pointer.
    EXPECT_EQ (look.getTooltipBounds ("Tip", { 199, 100 }, { 400, 400 }).getX(), 219);
    EXPECT_EQ (look.getTooltipBounds ("Tip", { 200, 100 }, { 400, 400 }).getRight(), 200);
}
