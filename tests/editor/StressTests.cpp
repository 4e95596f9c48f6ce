/*
 * Runs audio, automation, state restores and reconfiguration on four threads while the test's own
 * thread opens and closes editors, switches slots and undoes. It works in rounds: each thread gets
 * a number of steps, one random action runs alongside, and the next round waits until all steps
 * are done.
 */
#include "support/WithEditor.h"

#include <thread>

namespace
{
/** Does something over and over on a thread of its own, with its own seeded random numbers, as often as it is allowed.
 */
class Busy
{
public:
    using Step = std::function<void (juce::Random&)>;

    Busy (int seed, Step step)
        : thread ([this, seed, step] (std::stop_token stop) { run (stop, juce::Random (seed), step); })
    {}

    // Must stay declared before the thread: it is then ready when the thread starts, and outlives
    // it, as the jthread stops and joins in its destructor. The test sets it and the thread counts
    // it down.
    std::atomic<int> stepsLeft { 0 };

private:
    void run (std::stop_token stop, juce::Random random, const Step& step)
    {
        for (; ! stop.stop_requested(); std::this_thread::sleep_for (std::chrono::milliseconds (1)))
        {
            if (stepsLeft > 0)
            {
                // Counted down after the step, so that 0 means the last step has finished, not
                // just begun.
                step (random);
                --stepsLeft;
            }
        }
    }

    std::jthread thread;
};

using Stress = WithEditor;
} // namespace

TEST_F (Stress, EverythingAtOnce)
{
    log.stopListening();
    prepare (processor);
    const auto voice = speech (2, 1024);
    ZibiloAudioProcessor other;

    // As in a host, the layout changes only between blocks. A plain preparation can come at any time.
    std::mutex layoutLock;

    const auto play = [&] (juce::Random& random)
    {
        const std::scoped_lock lock (layoutLock);
        // Each block is a copy, as processing writes into it and the voice is used again. It keeps
        // the start of the voice, between 1 sample and its full length.
        auto audio = voice;
        audio.setSize (processor.getTotalNumInputChannels(), random.nextInt (voice.getNumSamples()) + 1, true);

        // A level that is not a number fails here as well, because it compares false.
        EXPECT_LT (levelDb (process (processor, audio, audio.getNumSamples())), 40.0);
    };

    const auto automate = [&] (juce::Random& random)
    {
        for (auto* target : { &processor, &other })
            target->parameterList[(std::size_t) random.nextInt (Slot::count)]->setValueNotifyingHost (
                random.nextFloat());
    };

    const auto saveAndRestore = [&] (juce::Random& random)
    {
        // One time in eight the state comes from the other processor. Otherwise the processor gets
        // its own back.
        restore (processor, stateOf (random.nextInt (8) == 0 ? other : processor));
        other.setPresetPath ("/presets/" + juce::String (random.nextInt()));
    };

    const auto reconfigure = [&] (juce::Random& random)
    {
        const double rates[] { 8000.0, 44100.0, 48000.0, 192000.0 };
        const auto rate = rates[random.nextInt (4)];
        const auto blockSize = 1 + random.nextInt (600);

        if (random.nextBool())
        {
            const std::scoped_lock lock (layoutLock);
            // An even block size gives one channel and an odd one two, the same in and out: 512 is
            // mono, 513 stereo.
            processor.setPlayConfigDetails (1 + blockSize % 2, 1 + blockSize % 2, rate, blockSize);
        }

        // Outside the lock, so that it can meet a block in progress. Held under it, that case
        // would never occur.
        processor.prepareToPlay (rate, blockSize);
    };

    // Declared after everything the steps refer to, so the threads are joined first, even when an
    // ASSERT leaves the test early.
    Busy threads[] { { 1, play }, { 2, automate }, { 3, saveAndRestore }, { 4, reconfigure } };
    std::optional<EditorWindow> otherWindow;
    juce::Random random (5);

    for (int round = 1; round <= 60; ++round)
    {
        // The actions come in any order: reset() on an empty optional does nothing, and emplace()
        // on a full one closes the old window first.
        const std::function<void()> actions[] { [&] { openEditor(); },
                                                [&] { closeEditor(); },
                                                [&] { otherWindow.emplace (other, 700); },
                                                [&] { otherWindow.reset(); },
                                                [&] { processor.switchToOtherSlot(); },
                                                [&] { processor.copyToOtherSlot(); },
                                                [&] { processor.undoHistory.buttonClicked (nullptr); },
                                                [&] { processor.undoHistory.undo(); } };

        // Handed out before the action, so that the steps and the action overlap. In 60 rounds
        // each thread makes 720 steps.
        for (auto& busy : threads)
            busy.stepsLeft = 12;

        actions[random.nextInt ((int) std::size (actions))]();
        ASSERT_SOON (std::ranges::all_of (threads, [] (const Busy& busy) { return busy.stepsLeft == 0; }));
        deliverMessages();
    }
}
