/*
 * Plays mouse and key input to an open editor and checks its binding to the processor both ways:
 * input must reach the right parameter, and automation or a restored state must reach the
 * controls. An edit is judged by the parameter's value or text, by the log of what the host heard,
 * and by the undo history. The log keeps a string per parameter, in which "(" opens a gesture, "="
 * is a value and ")" closes the gesture. The history records some time after the edit, so the
 * tests wait with awaitRecording() before they rely on an entry.
 */
#include "support/WithEditor.h"

#include <future>

namespace
{
struct Controls : WithEditor
{
    /** What each bound control shows, by slot. */
    ParameterValues shownValues() const
    {
        // The tests compare the result as a whole with processor.getValues(), so a new parameter
        // needs its entry here at the same place as there. Sliders can be read as they are because
        // they hold the normalised value, not the one in dB or kHz.
        const auto& panel = editor->varionControls;
        const auto of = [] (const juce::Slider& slider) { return (float) slider.getValue(); };

        // No control shows Slot::meter. Its place is filled from the processor itself, so that
        // entry agrees by construction.
        return { of (editor->thresholdKnob),
                 of (editor->sharpnessKnob),
                 of (editor->intensityKnob),
                 (float) editor->bypassButton.getToggleState(),
                 of (panel.frequencyRange.lowSlider),
                 of (panel.frequencyRange.highSlider),
                 of (editor->outputFader.slider),
                 of (panel.stereoLink),
                 of (panel.stereoMode),
                 of (panel.quality),
                 of (panel.audition),
                 of (panel.hicut),
                 of (panel.saturation),
                 of (panel.mix),
                 of (editor->attackKnob),
                 of (editor->releaseKnob),
                 of (editor->lookaheadBox.lookaheadSwitch),
                 processor.valueOf (Slot::meter),
                 (float) panel.filterSaturationSwitch.getToggleState() };
    }

    /** Another value than the default for every parameter, and no two continuous ones alike. */
    static float unusualValueFor (const juce::AudioProcessorParameter& parameter)
    {
        // Index 0 gives 1/41, about 0.024, and index 18 gives 19/41, about 0.463. As no two are
        // alike, a control bound to the wrong continuous parameter shows up in the comparison.
        // Discrete parameters go to their last value, which switches the bypass on.
        return parameter.isDiscrete() ? 1.0f : (float) (parameter.getParameterIndex() + 1) / 41.0f;
    }

    // The handle moves with its value, so the point is worked out anew at each call, in screen
    // coordinates. One kept from before an edit may miss the handle.
    Point onHandle (const GimpedSlider& edge) const
    {
        return edge.localPointToGlobal (edge.getHandle().getCentre()).toInt();
    }
    // A fixed share of the slider's height, which meets the thumb while the output has its default
    // of 1/3. It does not follow the thumb, so a test can count the steps of a drag from here.
    Point onFaderThumb() const { return on (editor->outputFader.slider, 0.5f, 0.65f); }

    /** Holds Alt for the press only: a window manager may take Alt and a drag for itself. */
    void pressWithAlt (Point point)
    {
        // One xdotool run presses Alt, presses the button and lets go of Alt, so the moves that
        // follow are made with the button down and no key. The button stays down until the caller
        // calls release().
        moveTo (point);
        const auto [exitCode, output] =
            Subprocess::run ({ "xdotool", "keydown", "alt", "mousedown", "1", "keyup", "alt" });
        // A failed ASSERT leaves only this helper. The test that called it goes on.
        ASSERT_EQ (exitCode, 0) << output;
        deliverMessages();
    }

    /** Whether every value lies inside a gesture, and every gesture is closed. */
    static bool isBalanced (const std::string& heard)
    {
        // "(=)" rises to 1, meets its value there and ends at 0. A bare "=" fails at depth 0, ")("
        // fails at -1, and "(=" ends at 1. An empty gesture "()" passes, and so does an empty
        // string, so this alone does not prove that a value was heard.
        auto depth = 0;

        for (const auto event : heard)
            if ((depth += event == '(' ? 1 : event == ')' ? -1 : 0) < 0 || (event == '=' && depth == 0))
                return false;

        return depth == 0;
    }
};
} // namespace

// The parameters change on a thread that is not the editor's, so the controls may lag behind them.
// The checks on values and text therefore wait, and those on the bypass come after them.
TEST_F (Controls, FollowAutomationFromAnotherThread)
{
    const auto automate = [this]
    {
        for (auto* parameter : processor.parameterList)
            parameter->setValueNotifyingHost (unusualValueFor (*parameter));
    };

    // get() returns when the thread has set every parameter. Only the editor's own catching up is
    // left to wait for.
    std::async (std::launch::async, automate).get();

    EXPECT_SOON (shownValues() == processor.getValues());
    // The first slot got 1/41. On a scale from -60 to 0 that is -60 + 60/41, or -58.5.
    EXPECT_SOON (editor->thresholdValueLabel.getText() == "-58.5  dB");
    // The bypass is discrete and went to 1.0 with the others, which brings up the overlay and
    // fades the saturation control to an alpha of 0.3.
    EXPECT_TRUE (editor->bypassOverlay.isVisible());
    EXPECT_NEAR (editor->varionControls.saturation.getAlpha(), 0.3f, 0.01f);
}

// A restore on the test's own thread must show at once, without a wait. One from another thread is
// checked after deliverMessages(). Neither may count as an edit in the log.
TEST_F (Controls, FollowARestoreFromAnyThreadAndWriteNothing)
{
    ZibiloAudioProcessor other;
    const auto defaults = stateOf (other);

    // The values are set on the second processor and travel as a state, so the first one meets
    // them only through restore().
    for (auto* parameter : other.parameterList)
        parameter->setValue (unusualValueFor (*parameter));

    restore (processor, stateOf (other));
    EXPECT_EQ (shownValues(), processor.getValues());
    EXPECT_TRUE (editor->bypassOverlay.isVisible());

    std::async (std::launch::async, [&] { restore (processor, defaults); }).get();
    deliverMessages();
    EXPECT_EQ (shownValues(), processor.getValues());
    EXPECT_EQ (log.numEditedParameters(), 0u);

    // A refresh that is still on its way when the window closes finds nothing.
    std::async (std::launch::async, [&] { restore (processor, defaults); }).get();
    // The window must close before the messages are delivered. The other way round, the refresh
    // would still find its editor and the case would go untested.
    closeEditor();
    deliverMessages();
}

// Every case starts from the defaults, makes one edit and expects the new text, the sequence the
// host heard, no other parameter touched and at most one undo entry.
TEST_F (Controls, EachSetsItsParameter)
{
    auto& panel = editor->varionControls;
    // Screen y grows downwards, so a positive pixelsUp becomes a negative offset. The returned
    // lambda holds a reference to the control and is good only while this window is open.
    const auto turn = [this] (const juce::Component& knob, int pixelsUp) {
        return [this, &knob, pixelsUp] { drag (on (knob, 0.5f, 0.2f), { 0, -pixelsUp }); };
    };
    // The fraction x picks the place along the control: 0.02 takes the hicut slider to its low
    // end, 0.98 the saturation to its high end, and 0.75 hits the right half of the audition
    // switch.
    const auto hit = [this] (const juce::Component& control, float x = 0.5f)
    { return [this, &control, x] { click (on (control, x)); }; };

    // The click opens the menu and the keys do the rest. Three Downs end on "4x", so an item added
    // above it changes the count.
    const auto chooseFourTimes = [&]
    {
        click (on (panel.quality));

        for (const auto* name : { "Down", "Down", "Down", "Return" })
            key (name);
    };

    // isUndoable comes last so that most cases can leave it out. Attack, release, lookahead and
    // filterSat change their parameters without an undo entry. The bypass has an entry although,
    // like the other two switches, it sends a bare value with no gesture.
    const struct
    {
        Slot::Index slot;
        std::function<void()> act;
        std::string result, heard;
        bool isUndoable = true;
    } cases[] { { Slot::thresh, turn (editor->thresholdKnob, 40), "-14.0", "(=)" },
                { Slot::thresh, turn (editor->thresholdValueLabel, 40), "-14.0", "(=)" },
                { Slot::knee, turn (editor->sharpnessKnob, -50), "-14.0", "(=)" },
                { Slot::ratio, turn (editor->intensityKnob, 50), "6.8", "(=)" },
                { Slot::atk, turn (editor->attackKnob, 250), "30.0", "(=)", false },
                { Slot::rel, turn (editor->releaseKnob, -50), "1.0", "(=)", false },
                { Slot::output,
                  [&] {
                      drag (onFaderThumb(), { 0, -67 });
                  },
                  "10.0", "(=)" },
                { Slot::lookahead, hit (editor->lookaheadBox.lookaheadSwitch), "On", "=", false },
                { Slot::mix, turn (panel.mix, -50), "80", "(=)" },
                { Slot::stereolink, turn (panel.stereoLink, -100), "60.0", "(=)" },
                { Slot::oversample, chooseFourTimes, "4x", "(=)" },
                { Slot::msencode, hit (panel.stereoMode), "On", "(=)" },
                { Slot::hicut, hit (panel.hicut, 0.02f), "3.0", "(=)" },
                { Slot::saturation, hit (panel.saturation, 0.98f), "100", "(=)" },
                { Slot::filterSat, hit (panel.filterSaturationSwitch), "On", "=", false },
                { Slot::freqLo,
                  [&] {
                      drag (onHandle (panel.frequencyRange.lowSlider), { -200, 0 });
                  },
                  "1.0", "(=)" },
                { Slot::freqHi,
                  [&] {
                      drag (onHandle (panel.frequencyRange.highSlider), { 60, 0 });
                  },
                  "20.0", "(=)" },
                { Slot::audition, hit (panel.audition, 0.75f), "Filter", "(=)" },
                { Slot::bypass, hit (editor->bypassButton), "On", "=" } };

    const auto defaults = stateOf (processor);

    for (const auto& [slot, act, result, heard, isUndoable] : cases)
    {
        SCOPED_TRACE (processor.parameter (slot).getName (32));
        // numEditedParameters() must count this edit alone, not the restore or the undo of the
        // case before.
        log.clear();
        act();
        awaitRecording();

        EXPECT_EQ (textOf (slot), result);
        EXPECT_EQ (log.of (slot), heard);
        EXPECT_EQ (log.numEditedParameters(), 1u);
        EXPECT_EQ (processor.undoHistory.canUndo(), isUndoable);

        // Where the edit is not undoable, the history is empty here and the value stays. restore()
        // below takes it back, so that the next case starts from the defaults again.
        processor.undoHistory.undo();
        EXPECT_FALSE (processor.undoHistory.canUndo()) << "one edit is one entry";
        restore (processor, defaults);
    }
}

// A caption resets its control just as the control itself does, and the fader also resets from its
// track, away from the thumb.
TEST_F (Controls, ReturnToTheirDefaultsOnADoubleClick)
{
    // The points are worked out once, before the loop moves any thumb or handle. They stay usable
    // because each is meant to work wherever the thumb is.
    const std::pair<Slot::Index, Point> places[] { { Slot::atk, on (editor->attackKnob) },
                                                   { Slot::thresh, on (editor->processingCaption) },
                                                   { Slot::ratio, on (editor->intensityCaption, 0.5f, 0.3f) },
                                                   { Slot::output, on (editor->outputCaption) },
                                                   { Slot::output, on (editor->outputFader.slider, 0.5f, 0.12f) },
                                                   { Slot::hicut, on (editor->varionControls.hicut) },
                                                   { Slot::saturation, on (editor->varionControls.saturation) },
                                                   { Slot::freqHi, on (editor->varionControls.frequencyRange, 0.1f) } };

    for (const auto& [slot, place] : places)
    {
        // The value must be off its default first, or a double-click that did nothing would pass.
        // setValue() does not notify the host, and refreshGUI() brings the control to the new
        // value.
        processor.parameter (slot).setValue (0.9f);
        editor->refreshGUI();
        doubleClick (place);

        EXPECT_FLOAT_EQ (processor.valueOf (slot), processor.parameter (slot).getDefaultValue()) << slot;
    }
}

// A press on the thumb must leave the value at exactly 1/3, wherever on the thumb it lands. Only
// the moves after it may change the output.
TEST_F (Controls, TheFadersThumbDoesNotJumpAndASlowDragIsOneUndoEntry)
{
    press (onFaderThumb());
    EXPECT_FLOAT_EQ (processor.valueOf (Slot::output), 1.0f / 3.0f);

    // Each step waits long enough for the history to record. If it did so in mid-drag there would
    // be several entries, and the single undo below would stop short of 0.0.
    for (const auto pixelsUp : { 10, 20, 30 })
    {
        moveTo (onFaderThumb().translated (0, -pixelsUp));
        awaitRecording();
    }

    release();
    awaitRecording();
    processor.undoHistory.undo();
    EXPECT_EQ (textOf (Slot::output), "0.0");
}

/** An Alt-click resets a control inside a gesture of its own, and starts no drag: moving the mouse before letting go
    sends the host nothing, and the undo history does not record in the middle of it.
*/
TEST_F (Controls, AnAltClickResetsAndTheDragAfterItStaysOutOfTheHostsWay)
{
    auto& panel = editor->varionControls;
    // The places are functions because they are asked for after the value has gone to 0.9.
    const std::pair<Slot::Index, std::function<Point()>> places[] {
        { Slot::output, [this] { return onFaderThumb(); } },
        { Slot::thresh, [this] { return on (editor->thresholdKnob, 0.5f, 0.2f); } },
        { Slot::ratio, [this] { return on (editor->intensityKnob); } },
        { Slot::hicut, [&] { return on (panel.hicut); } },
        { Slot::saturation, [&] { return on (panel.saturation); } }
    };

    for (const auto& [slot, place] : places)
    {
        SCOPED_TRACE (processor.parameter (slot).getName (32));
        auto& parameter = processor.parameter (slot);

        // Entries left by the pass before would make canUndo() true below and fail this pass for
        // no fault of its own.
        while (processor.undoHistory.canUndo())
            processor.undoHistory.undo();

        // Moves the parameter off its default, so that the reset has something to do. The log is
        // cleared after this, as this value is not part of what the click sends.
        parameter.setValueNotifyingHost (0.9f);
        editor->refreshGUI();
        log.clear();

        const auto start = place();
        pressWithAlt (start);
        EXPECT_EQ (processor.valueOf (slot), parameter.getDefaultValue());

        for (const auto pixels : { 15, 30 })
        {
            // Up and to the right at once, so that a drag would show on a vertical fader, a
            // horizontal slider or a knob alike.
            moveTo (start + Point (pixels, -pixels));
            awaitRecording();
            EXPECT_FALSE (processor.undoHistory.canUndo()) << "recorded in mid-drag";
        }

        release();
        awaitRecording();
        EXPECT_EQ (processor.valueOf (slot), parameter.getDefaultValue());
        // The whole gesture belongs to the press. Neither the moves nor the release add anything
        // to it.
        EXPECT_EQ (log.of (slot), "(=)");
    }
}

/** Double-clicks on the thumb, beside it and on the caption, drags from both, and an Alt-click with a drag after it. */
TEST_F (Controls, EveryValueOfTheFaderLiesInsideAGesture)
{
    // Well above the thumb, which sits at 0.65 of the height while the output is at its default.
    const auto offThumb = on (editor->outputFader.slider, 0.5f, 0.2f);
    log.clear();

    doubleClick (onFaderThumb());
    doubleClick (offThumb);
    doubleClick (on (editor->outputCaption));
    drag (onFaderThumb(), { 0, -40 });
    drag (offThumb, { 0, 40 });
    pressWithAlt (offThumb);
    moveTo (offThumb + Point (0, 30));
    release();

    // Only the nesting is checked, not how many gestures there are, so the order of the steps
    // above is free to change.
    EXPECT_TRUE (isBalanced (log.of (Slot::output))) << log.of (Slot::output);
}

TEST_F (Controls, TheBandMovesAsAWholeAndItsButtonsFollow)
{
    auto& range = editor->varionControls.frequencyRange;
    auto& buttons = editor->bandRangeButtons.buttons;
    // Gives the index of the first lit button, or the number of buttons, 4, if none is lit.
    const auto litButton = [&]
    { return std::ranges::find_if (buttons, &juce::Button::getToggleState) - buttons.begin(); };
    EXPECT_EQ (litButton(), 2);

    click (on (buttons[1]));
    EXPECT_EQ (textOf (Slot::freqLo) + " to " + textOf (Slot::freqHi), "2.0 to 4.0");
    EXPECT_EQ (litButton(), 1);
    // The drag below starts from where the band is drawn, so the sliders must have caught up with
    // the button first.
    ASSERT_SOON (shownValues() == processor.getValues());

    log.clear();
    drag (on (range, 0.35f), { 30, 0 });
    // 0.2314 is ln 2 / ln 20, the place of 2 on a logarithmic scale from 1 to 20, and 4 lies as
    // far again. Moving 30 of 158 pixels adds 0.190, so the edges come to about 0.421 and 0.653,
    // which is 3.5 and 7.1. An equal distance on this scale means that the ratio of 2 to 1 is
    // kept.
    EXPECT_NEAR (processor.valueOf (Slot::freqLo), 0.2314f + 30.0f / 158.0f, 0.005f);
    EXPECT_NEAR (processor.valueOf (Slot::freqHi) - processor.valueOf (Slot::freqLo), 0.2314f, 1e-4f);
    EXPECT_EQ (log.of (Slot::freqLo) + log.of (Slot::freqHi), "(=)(=)");
    EXPECT_EQ (litButton(), 4) << "none";

    const auto high = processor.valueOf (Slot::freqHi);
    // The handle resets its own edge alone: the low one goes to 5.0, still below the high one at
    // about 7.1.
    doubleClick (onHandle (range.lowSlider));
    EXPECT_EQ (textOf (Slot::freqLo), "5.0");
    EXPECT_EQ (processor.valueOf (Slot::freqHi), high);

    // On the band itself, where no slider takes the presses, it resets both edges, and that is an edit to undo.
    awaitRecording();
    const auto edges = [this] { return textOf (Slot::freqLo) + " to " + textOf (Slot::freqHi); };
    const auto before = edges();
    doubleClick (on (range, 0.5f));
    EXPECT_EQ (edges(), "5.0 to 10.0");
    awaitRecording();
    // Both edges went in one double-click, and one undo must bring both back.
    processor.undoHistory.undo();
    EXPECT_EQ (edges(), before);
}

// The left half stands for "Difference". Button 3 leaves the mode off, a first click with button 1
// turns it on and a second turns it off.
TEST_F (Controls, AnAuditionHalfSwitchesItsModeOnAndOff)
{
    const auto difference = on (editor->varionControls.audition, 0.25f);

    // The first pair fixes the element type of the list, which is why the others can be plain
    // braces.
    for (const auto& [button, mode] : { std::pair ("3", "Off"), { "1", "Difference" }, { "1", "Off" } })
    {
        click (difference, button);
        EXPECT_EQ (textOf (Slot::audition), mode);
    }
}

TEST_F (Controls, TakeTypedValues)
{
    const auto typeInto = [this] (const juce::Component& control, const char* text)
    {
        doubleClick (on (control));
        type (text);
    };

    // The threshold takes a number without its sign: 33 becomes -33.0.
    typeInto (editor->thresholdValueLabel, "33");
    key ("Return");
    EXPECT_EQ (editor->thresholdValueLabel.getText(), "-33.0  dB");
    EXPECT_EQ (log.of (Slot::thresh), "(=)");

    typeInto (editor->varionControls.mix, "25");
    key ("Return");
    EXPECT_EQ (textOf (Slot::mix), "25");

    // Two ways to drop a typed value: Escape, and a click on a caption, which does not take the
    // focus. Neither opens a gesture, so both logs stay empty.
    typeInto (editor->attackValueLabel, "9");
    key ("Escape");
    typeInto (editor->releaseValueLabel, "9");
    click (on (editor->levelCaption));
    EXPECT_EQ (log.of (Slot::atk) + log.of (Slot::rel), "");

    typeInto (editor->attackValueLabel, "9");
    click (on (editor->abButton.copyButton));
    EXPECT_EQ (textOf (Slot::atk), "9.0") << "a click that takes the focus commits";
}

/** Whatever a drag of the control does to the undo history, a value typed for it does too. */
TEST_F (Controls, EachTakesATypedValueIntoTheUndoHistoryAsADragWould)
{
    auto& panel = editor->varionControls;
    auto& popup = editor->popupEditor;

    const auto intoBox = [this] (const juce::Component& control)
    { return [this, &control] { doubleClick (on (control)); }; };
    // Brings the pointer to the place, waits for the popup that follows it and opens that for
    // typing. The place is a function, asked only when the case runs.
    const auto intoPopup = [this, &popup] (std::function<Point()> place)
    {
        return [this, &popup, place]
        {
            moveTo (place());
            ASSERT_SOON (popup.isVisible());
            doubleClick (on (popup));
        };
    };

    // The two presses of a double-click on a panel knob are each an empty drag of it.
    const struct
    {
        // Here isUndoable stands before heard, so a case with an unusual sequence has to spell out
        // both.
        Slot::Index slot;
        std::function<void()> open;
        const char* typed;
        std::string result;
        bool isUndoable = true;
        std::string heard = "(=)";
    } cases[] { { Slot::thresh, intoBox (editor->thresholdValueLabel), "33", "-33.0" },
                { Slot::ratio, intoBox (editor->intensityValueLabel), "7", "7.0" },
                { Slot::knee, intoBox (editor->sharpnessValueLabel), "-4", "-4.0" },
                { Slot::atk, intoBox (editor->attackValueLabel), "9", "9.0", false },
                { Slot::rel, intoBox (editor->releaseValueLabel), "9", "9.0", false },
                { Slot::mix, intoBox (panel.mix), "25", "25", true, "()()(=)" },
                { Slot::stereolink, intoBox (panel.stereoLink), "25", "25.0", true, "()()(=)" },
                { Slot::output, intoPopup ([this] { return onFaderThumb(); }), "12", "12.0" },
                { Slot::freqLo, intoPopup ([&] { return onHandle (panel.frequencyRange.lowSlider); }), "3", "3.0" },
                { Slot::freqHi, intoPopup ([&] { return onHandle (panel.frequencyRange.highSlider); }), "12", "12.0" },
                { Slot::hicut, intoPopup ([&] { return on (panel.hicut); }), "5", "5.0" },
                { Slot::saturation, intoPopup ([&] { return on (panel.saturation); }), "40", "40" } };

    const auto defaults = stateOf (processor);

    for (const auto& [slot, open, typed, result, isUndoable, heard] : cases)
    {
        SCOPED_TRACE (processor.parameter (slot).getName (32));
        log.clear();
        open();
        awaitRecording(); // Of the presses, which change nothing.
        enter (typed);
        awaitRecording();

        EXPECT_EQ (textOf (slot), result);
        EXPECT_EQ (log.of (slot), heard);
        EXPECT_EQ (log.numEditedParameters(), 1u);
        EXPECT_EQ (processor.undoHistory.canUndo(), isUndoable);

        if (isUndoable)
        {
            // The value must come back exactly to its default. Cases that are not undoable skip
            // this and rely on restore() alone.
            choose ("Undo");
            EXPECT_EQ (processor.valueOf (slot), processor.parameter (slot).getDefaultValue());
            EXPECT_FALSE (processor.undoHistory.canUndo()) << "one typed value is one entry";
        }

        restore (processor, defaults);
        editor->refreshGUI();
    }
}

// The first Return commits the value. The second has no text to commit and must not reach the A/B
// button, which would leave slot A.
TEST_F (Controls, AReturnTooManyAfterTypingPressesNoButton)
{
    doubleClick (on (editor->thresholdValueLabel));
    enter ("33");
    key ("Return");

    EXPECT_EQ (log.numEditedParameters(), 1u);
    EXPECT_TRUE (processor.isOnSlotA());
}

TEST_F (Controls, ThePopupShowsAValueTakesATypedOneAndGoesAway)
{
    auto& popup = editor->popupEditor;
    const auto& range = editor->varionControls.frequencyRange;

    moveTo (onHandle (range.highSlider));
    ASSERT_SOON (popup.isVisible());
    EXPECT_EQ (popup.getText(), "10.0kHz");
    EXPECT_NEAR (popup.getScreenBounds().getCentreX(), onHandle (range.highSlider).x, 1);
    // The popup is 53 x 18 and stands right on top of the range. Its x is set to 0 on purpose, as
    // the line above has checked the centre with a pixel to spare.
    EXPECT_EQ (popup.getScreenBounds().withX (0), juce::Rectangle (0, range.getScreenY() - 18, 53, 18));

    doubleClick (on (popup));
    enter ("12");
    EXPECT_EQ (popup.getText(), "12.0kHz");
    EXPECT_EQ (log.of (Slot::freqHi), "(=)");

    moveTo (on (editor->titleLabel));
    EXPECT_SOON (! popup.isVisible());
}

// Escape hides the popup, while a click elsewhere puts the old text back. Either way the host
// hears nothing.
TEST_F (Controls, ThePopupDropsATypedValueOnEscapeOrAClickElsewhere)
{
    auto& popup = editor->popupEditor;
    const auto& range = editor->varionControls.frequencyRange;

    for (const auto isEscaped : { true, false })
    {
        moveTo (onHandle (range.highSlider));
        ASSERT_SOON (popup.isVisible());
        doubleClick (on (popup));
        type ("12");

        if (isEscaped)
        {
            key ("Escape");
            EXPECT_FALSE (popup.isVisible());
        }
        else
        {
            click (on (editor->titleLabel));
            EXPECT_EQ (popup.getText(), "10.0kHz");
        }
    }

    EXPECT_EQ (log.of (Slot::freqHi), "");
    EXPECT_EQ (textOf (Slot::freqHi), "10.0");
}

// The editor goes away with the mouse button still down, so it has to send the closing ")" itself.
TEST_F (Controls, ClosingTheWindowInMidDragEndsTheGesture)
{
    // Both points are worked out before the loop, in the first window. They are plain coordinates
    // and stay valid for the one that is opened later. The log needs no clearing, since each pass
    // reads another slot.
    for (const auto& [slot, place] : { std::pair (Slot::ratio, on (editor->intensityKnob)),
                                       { Slot::freqHi, on (editor->varionControls.frequencyRange, 0.65f) } })
    {
        press (place);
        moveTo (place.translated (10, 0));
        closeEditor();
        release();

        EXPECT_EQ (log.of (slot), "(=)");

        // JUCE never saw that release, and needs another.
        openEditor();
        click (on (editor->titleLabel));
    }
}

// Slot A gets -11 and slot B gets -22, with the click in between to switch. A newly opened editor
// must take the current slot from the processor.
TEST_F (Controls, TheABButtonStaysInStepWithTheProcessor)
{
    configure (processor, { { Slot::thresh, "-11" } });
    click (on (editor->abButton, 0.5f, 0.3f));
    configure (processor, { { Slot::thresh, "-22" } });

    openEditor();
    // A drag far to the left must not switch: "copy to A" shows that B is still current, and the
    // clicks after it give A's value, then B's.
    drag (on (editor->abButton, 0.5f, 0.3f), { -150, 0 });
    EXPECT_EQ (editor->abButton.copyButton.getButtonText(), "copy to A");

    for (const auto* expected : { "-11.0  dB", "-22.0  dB" })
    {
        click (on (editor->abButton, 0.5f, 0.3f));
        EXPECT_EQ (editor->thresholdValueLabel.getText(), expected);
    }
}

/** A click gives a button the focus, and a Return that the host meant for itself must not press it again. */
TEST_F (Controls, AReturnAfterAClickLeavesTheButtonsAlone)
{
    const juce::Component* const buttons[] { &editor->abButton, &editor->bypassButton,
                                             &editor->varionControls.filterSaturationSwitch,
                                             &editor->bandRangeButtons.buttons[0] };

    // A reference to the array element, not a copy of the pointer, since the next line subtracts
    // addresses to get the index.
    for (const auto* const& button : buttons)
    {
        SCOPED_TRACE (&button - buttons);
        click (on (*button, 0.5f, 0.3f));
        // Taken after the click, which has itself switched something. Only what Return adds to
        // that would be a failure.
        const auto isSlotA = processor.isOnSlotA();
        const auto values = processor.getValues();
        log.clear();

        key ("Return");
        EXPECT_EQ (processor.isOnSlotA(), isSlotA);
        EXPECT_EQ (processor.getValues(), values);
        EXPECT_EQ (log.numEditedParameters(), 0u) << "the host heard of an edit";
    }
}
