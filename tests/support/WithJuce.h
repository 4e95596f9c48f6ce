#pragma once

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace juce
{
/** JUCE's own, on Linux. It is what a plug-in host's event loop ends up calling too. */
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Runs the message loop until a condition holds. False if it has not after a generous while. */
[[nodiscard]] inline bool waitUntil (const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

/** Runs the message loop until everything posted so far has been delivered. */
inline void deliverMessages()
{
    auto isDelivered = false;
    juce::MessageManager::callAsync ([&] { isDelivered = true; });
    ASSERT_TRUE (waitUntil ([&] { return isDelivered; }));
}

#define EXPECT_SOON(condition) EXPECT_TRUE (waitUntil ([&] { return bool (condition); }))
#define ASSERT_SOON(condition) ASSERT_TRUE (waitUntil ([&] { return bool (condition); }))

/** A test whose thread is JUCE's message thread. */
class WithJuce : public testing::Test
{
protected:
    /** Nothing that JUCE made may be alive. */
    void restartJuce() { initialiser.emplace(); }

private:
    std::optional<juce::ScopedJuceInitialiser_GUI> initialiser { std::in_place };
};
