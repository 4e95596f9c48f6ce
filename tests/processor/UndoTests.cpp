/*
 * Checks how the processor's undo history groups edits, walks through them and chooses where it
 * begins. Changes are made through configure() or restore(), and a mouse callback then starts the
 * timer that ends in a recording. The results are compared as whole sets of values.
 */
#include "support/EditLog.h"
#include "support/Processing.h"
#include "support/StateBytes.h"
#include "support/WithJuce.h"

namespace
{
struct Undo : WithJuce
{
    // Waits for the timer to stop before it returns, so that the recording is done when a test
    // goes on. Without settings it asks for a recording and changes nothing.
    ParameterValues edit (const Settings& settings)
    {
        configure (processor, settings);
        history.sliderDragEnded (nullptr);
        EXPECT_SOON (! history.isTimerRunning());
        return processor.getValues();
    }

    ZibiloAudioProcessor processor;
    GUIUndoRedo& history = processor.undoHistory;
};
} // namespace

TEST_F (Undo, WalksBackAndForthThroughTheEdits)
{
    // Elements in braces are evaluated from left to right, so the first holds the values before
    // both edits.
    const ParameterValues steps[] { processor.getValues(), edit ({ { Slot::thresh, "-30" } }),
                                    edit ({ { Slot::mix, "50" }, { Slot::bypass, "on" } }) };
    EXPECT_FALSE (history.canRedo());

    const EditLog log (processor);
    history.undo();
    EXPECT_EQ (processor.getValues(), steps[1]);
    EXPECT_EQ (log.of (Slot::mix), "(=)");
    EXPECT_EQ (log.numEditedParameters(), 2u);

    history.undo();
    // One more than there are entries, which must change nothing.
    history.undo();
    EXPECT_EQ (processor.getValues(), steps[0]);
    EXPECT_FALSE (history.canUndo());

    for (const auto step : { 1, 2, 2 })
    {
        history.redo();
        EXPECT_EQ (processor.getValues(), steps[step]);
    }
}

TEST_F (Undo, MakesOneEntryOfEditsInQuickSuccession)
{
    configure (processor, { { Slot::freqLo, "2" } });
    history.buttonClicked (nullptr);
    edit ({ { Slot::freqHi, "4" } });

    history.undo();
    EXPECT_FALSE (history.canUndo());
}

TEST_F (Undo, AnyRecordingDiscardsWhatCouldBeRedone)
{
    edit ({ { Slot::thresh, "-30" } });
    history.undo();
    edit ({});

    EXPECT_FALSE (history.canRedo());
    EXPECT_FALSE (history.canUndo());
}

TEST_F (Undo, TheFirstEntryReturnsToTheFirstLoadedState)
{
    restore (processor, stateBytes (R"(<Z Mix="0.25"/>)"));
    const auto firstLoaded = processor.getValues();

    edit ({ { Slot::thresh, "-30" } });
    restore (processor, stateBytes (R"(<Z Mix="0.75" Saturation="1"/>)"));
    history.undo();

    EXPECT_EQ (processor.getValues(), firstLoaded);
}

TEST_F (Undo, ChangesThatFeedNothingGoIntoTheNextEntryToTheLastBit)
{
    restore (processor, stateBytes (R"(<Z Mix="0.25"/>)"));
    const auto firstLoaded = processor.getValues();
    edit ({});
    EXPECT_FALSE (history.canUndo()) << "the first load is where the history starts";

    restore (processor, stateBytes (R"(<Z Mix="0.75"/>)"));
    auto& attack = processor.parameter (Slot::atk);
    // The smallest step a float can make, lost if the history rounded its values.
    attack.setValue (std::nextafter (attack.getValue(), 1.0f));
    const auto changed = processor.getValues();
    edit ({});

    history.undo();
    EXPECT_EQ (processor.getValues(), firstLoaded);
    history.redo();
    EXPECT_EQ (processor.getValues(), changed);
}
