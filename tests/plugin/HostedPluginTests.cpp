#include "host/HostedPlugin.h"
#include "support/Signals.h"
#include "support/WithDisplay.h"

namespace
{
using PlayingAFile = WithDisplay;
}

// A file is played a block at a time, so that memory does not grow with it; the samples must be those of the whole file
// played at once, latency and all, for any length against the blocks.
TEST_F (PlayingAFile, InBlocksGivesTheSamplesOfTheWhole)
{
    // Each play has a fresh instance. Its window is open, so that JUCE tells the host of the new latency on the message
    // thread.
    const auto play = [] (const std::function<void (HostedPlugin&)>& body)
    {
        HostedPlugin plugin { juce::File (ZIBILO_VST3_BUNDLE) };

        for (const auto& [name, text] :
             { std::pair ("lookahead", "On"), { "oversample", "4x" }, { "thresh", "-40" }, { "msencode", "On" } })
            plugin.set (name, text);

        const EditorWindow window (plugin.getInstance());
        body (plugin);
    };

    for (const auto length : { 0, 1, 511, 512, 513, 5000 })
    {
        const auto input = speech (2, length);

        // The whole file at once, and its latency's worth of silence after it, with as many frames dropped first.
        Audio whole;
        auto latency = 0;

        play (
            [&] (HostedPlugin& plugin)
            {
                plugin.prepare (48000.0, 2);
                latency = plugin.getInstance().getLatencySamples();
                whole.setSize (2, length + latency);
                whole.clear();

                for (int channel = 0; channel < 2; ++channel)
                    whole.copyFrom (channel, 0, input, channel, 0, length);

                plugin.process (whole);
            });

        ASSERT_GT (latency, 0);
        const auto expected = slice (whole, latency, length);

        Audio streamed;
        play ([&] (HostedPlugin& plugin) { streamed = plugin.render (input, 48000.0); });
        ASSERT_EQ (streamed.getNumSamples(), length);

        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (std::memcmp (streamed.getReadPointer (channel), expected.getReadPointer (channel),
                                    sizeof (float) * (std::size_t) length),
                       0)
                << length << " frames, channel " << channel;
    }
}
