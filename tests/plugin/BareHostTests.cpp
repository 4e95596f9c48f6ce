/*
 * Loads the built VST3 bundle through a minimal host and checks two promises a real host relies
 * on: a saved state comes back the same however the stream hands it over, and bypass delays the
 * signal by exactly the reported latency. Parameters are looked up by flag and title.
 */
#include "support/Vst3Host.h"

#include <cmath>
#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

namespace
{
// Takes the first parameter that has the flag; an empty title matches whatever the name. A miss
// fails the test without stopping it, and the 0 returned is just a filler.
Steinberg::Vst::ParamID findParameter (Vst3Host& host, std::int32_t flag, const std::u16string& title = {})
{
    for (const auto& parameter : host.getParameters())
        if ((parameter.flags & flag) != 0 && (title.empty() || parameter.title == title))
            return parameter.id;

    ADD_FAILURE() << "no such parameter";
    return 0;
}

// A sawtooth from -0.5 to just under 0.5. Its period of 997 does not divide into blocks of 512, so
// neighbouring blocks differ, and as 997 is odd no sample is exactly 0, which keeps signal
// distinct from silence.
std::vector<float> ramp (std::size_t numSamples)
{
    std::vector<float> samples (numSamples);

    for (std::size_t index = 0; index < numSamples; ++index)
        samples[index] = (float) ((double) (index % 997) / 997.0 - 0.5);

    return samples;
}
} // namespace

TEST (BareHost, RestoresASavedStateThroughAWholeReadAndThroughShortReadsOfAStreamWithoutItsSize)
{
    Vst3Host saving (ZIBILO_VST3_BUNDLE);
    const auto threshold = findParameter (saving, Steinberg::Vst::ParameterInfo::kCanAutomate, u"Processing");
    ASSERT_EQ (saving.setParamNormalized (threshold, 0.25), Steinberg::kResultOk);
    const auto state = saving.getState().value();

    // First a whole read with the size known, then 64 bytes at a time without it. Each pass has a
    // fresh instance, so nothing carries over.
    for (const auto& [bytesPerRead, saysItsSize] : { std::pair (0, true), { 64, false } })
    {
        Vst3Host restoring (ZIBILO_VST3_BUNDLE);
        ASSERT_EQ (restoring.setState (state, { bytesPerRead, saysItsSize, {} }), Steinberg::kResultOk);
        EXPECT_EQ (restoring.getState(), state) << bytesPerRead << " bytes a read";

        restoring.setComponentState (state);
        EXPECT_NEAR (restoring.getParamNormalized (threshold), 0.25, 1e-6);
    }
}

TEST (BareHost, BypassedByTheHostPassesTheInputAsLateAsItsLatency)
{
    Vst3Host host (ZIBILO_VST3_BUNDLE);
    constexpr std::int32_t blockLength = 512;
    host.setParamNormalized (findParameter (host, Steinberg::Vst::ParameterInfo::kCanAutomate, u"Lookahead"), 1.0);
    ASSERT_EQ (host.setupProcessing (48000.0, blockLength), Steinberg::kResultOk);
    ASSERT_EQ (host.setActive (true), Steinberg::kResultOk);
    ASSERT_EQ (host.setProcessing (true), Steinberg::kResultOk);
    ASSERT_EQ (host.getChannelsPerBus (true), std::vector { 2 });
    ASSERT_EQ (host.getChannelsPerBus (false), std::vector { 2 });

    const auto bypass = findParameter (host, Steinberg::Vst::ParameterInfo::kIsBypass);
    const auto latency = (std::size_t) host.getLatencySamples();
    const auto input = ramp (8 * blockLength);
    std::vector<float> output;

    for (std::size_t start = 0; start < input.size(); start += blockLength)
    {
        const std::vector block (2, std::vector (input.begin() + (std::ptrdiff_t) start,
                                                 input.begin() + (std::ptrdiff_t) start + blockLength));
        std::vector<std::vector<float>> processed;
        ASSERT_EQ (host.process (blockLength, block, processed, { { bypass, 0, 1.0 } }), Steinberg::kResultOk);
        ASSERT_EQ (processed.size(), 2u);
        EXPECT_EQ (processed[0], processed[1]);
        output.insert (output.end(), processed[0].begin(), processed[0].end());
    }

    // With no latency the comparison below would not test a delay; with one as long as the input
    // it would compare zeros only.
    ASSERT_GT (latency, 0u) << "with lookahead";
    ASSERT_LT (latency, input.size());

    // With a latency of 100, outputs 0 to 99 must be 0 and output 100 must be input 0, which is
    // -0.5.
    for (std::size_t index = 0; index < input.size(); ++index)
        ASSERT_EQ (output[index], index < latency ? 0.0f : input[index - latency]) << "at " << index;
}
