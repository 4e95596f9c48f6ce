#include "support/FullDisk.h"
#include "support/ScratchHome.h"
#include "support/Signals.h"
#include "support/Subprocess.h"

#include <gtest/gtest.h>

namespace
{
std::string inHome (const char* name)
{
    return ScratchHome::path() / name;
}

Subprocess::Result runHost (std::vector<std::string> arguments)
{
    arguments.insert (arguments.begin(), { ZIBILO_HOST_PROGRAM, ZIBILO_VST3_BUNDLE });
    return Subprocess::run (arguments);
}
} // namespace

TEST (HostProgram, AppliesItsSettingsAndTakesTheLatencyOut)
{
    const auto [exitCode, output] =
        runHost ({ speechFiles[0], inHome ("out.wav"), "thresh=0", "Quality=4x", "lookahead=on", "Output=-6.0206 dB" });
    ASSERT_EQ (exitCode, 0) << output;

    auto expected = readWav (juce::File (speechFiles[0]));
    expected.applyGain (0.5f);
    const auto result = readWav (juce::File (inHome ("out.wav")));

    ASSERT_EQ (result.getNumSamples(), expected.getNumSamples());

    // The oversampler's fractional delay leaves -53 dB. One sample too early or too late would leave -39 dB.
    EXPECT_LT (differenceDb (result, expected), -50.0);
}

TEST (HostProgram, FailsWithOneLineAndDamagesNoFile)
{
    const auto precious = inHome ("precious.wav");
    juce::File (precious).replaceWithText ("a good take");

    juce::MemoryBlock bytes;
    juce::File (speechFiles[0]).loadFileAsData (bytes);
    juce::File (inHome ("cut.wav")).replaceWithData (bytes.getData(), 5000);

    const auto expectFailure = [&] (const Subprocess::Result& result, const char* complaint)
    {
        EXPECT_EQ (result.exitCode, 1);
        EXPECT_EQ (std::ranges::count (result.output, '\n'), 1) << result.output;
        EXPECT_NE (result.output.find (complaint), std::string::npos) << result.output;
        EXPECT_EQ (juce::File (precious).loadFileAsString(), "a good take");
    };

    expectFailure (runHost ({ inHome ("missing.wav"), precious }), "cannot read");
    expectFailure (runHost ({ precious, precious }), "not a WAV file");
    expectFailure (runHost ({ inHome ("cut.wav"), precious }), "its end is missing");
    expectFailure (runHost ({ speechFiles[0], precious, "loudness=11" }), "loudness");
    expectFailure (runHost ({ speechFiles[0], precious, "thresh" }), "NAME=VALUE");

    const auto onFullDisk = [&]
    {
        const FullDisk fullDisk;
        return runHost ({ speechFiles[0], precious });
    };

    expectFailure (onFullDisk(), "cannot write");
}
