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

TEST (HostProgram, TakesTheEndsOfEveryRangeAndTheTextsOfEveryChoice)
{
    const std::vector<std::string> ends[] {
        { "thresh=0", "knee=-20", "ratio=10", "freqLo=1", "freqHi=20000", "output=-10", "stereolink=0", "hicut=20",
          "saturation=100", "mix=0", "atk=0", "rel=120", "bypass=on", "audition=difference", "oversample=2X" },
        { "thresh=60", "knee=0", "ratio=1", "freqLo=1000", "freqHi=20 kHz", "output=20", "stereolink=100%", "hicut=3",
          "saturation=0", "mix=100", "atk=30", "rel=1", "lookahead=On", "audition=Filter", "msencode=off" },
    };

    for (auto settings : ends)
    {
        settings.insert (settings.begin(), { speechFiles[0], inHome ("out.wav") });
        const auto [exitCode, output] = runHost (settings);
        EXPECT_EQ (exitCode, 0) << output;
    }
}

TEST (HostProgram, RefusesWithOneLineAndAReasonAndDamagesNoFile)
{
    const auto precious = inHome ("precious.wav");
    juce::File (precious).replaceWithText ("a good take");

    juce::MemoryBlock bytes;
    juce::File (speechFiles[0]).loadFileAsData (bytes);
    juce::File (inHome ("cut.wav")).replaceWithData (bytes.getData(), 5000);

    const std::string speech = speechFiles[0];
    constexpr auto badArguments = 2, failed = 1;

    const struct
    {
        std::vector<std::string> arguments;
        int exitCode;
        std::string complaint;
    } cases[] {
        { { speech, precious, "thresh=abc" }, badArguments, "thresh=abc: not a number; thresh takes -60 to 0 dB" },
        { { speech, precious, "thresh=" }, badArguments, "thresh=: no value; thresh takes -60 to 0 dB" },
        { { speech, precious, "thresh=-999" }, badArguments, "thresh=-999: out of range; thresh takes -60 to 0 dB" },
        { { speech, precious, "ratio=abc" }, badArguments, "ratio=abc: not a number; ratio takes 1 to 10:1" },
        { { speech, precious, "ratio=0.9" }, badArguments, "out of range" },
        { { speech, precious, "mix=100.1" }, badArguments, "out of range; mix takes 0 to 100%" },
        { { speech, precious, "freqLo=999" }, badArguments, "out of range; freqLo takes 1 to 20 kHz" },
        { { speech, precious, "rel=0.5" }, badArguments, "out of range; rel takes 1 to 120 ms" },
        { { speech, precious, "output=3 ms" }, badArguments, "output=3 ms: not a number" },
        { { speech, precious, "atk=nan" }, badArguments, "atk=nan: not a number" },
        { { speech, precious, "bypass=maybe" },
          badArguments,
          "bypass=maybe: not one of its settings; bypass takes Off or On" },
        { { speech, precious, "bypass=1" }, badArguments, "bypass takes Off or On" },
        { { speech, precious, "Quality=3x" }, badArguments, "Quality takes 1X, 2X, 4x, 8x or 16x" },
        { { speech, precious, "audition=" },
          badArguments,
          "audition=: no value; audition takes Off, Difference or Filter" },
        { { speech, precious, "thresh=-20", "loudness=11" }, badArguments, "there is no parameter named \"loudness\"" },
        { { speech, precious, "thresh" }, badArguments, "NAME=VALUE" },
        { { speech }, badArguments, "usage" },
        { { inHome ("missing.wav"), precious }, failed, "missing.wav: there is no such file" },
        { { ScratchHome::path(), precious },
          failed,
          "cannot read " + ScratchHome::path().string() + ": it is a folder" },
        { { precious, precious }, failed, "not a WAV file" },
        { { inHome ("cut.wav"), precious }, failed, "its end is missing" },
        { { speech, inHome ("none/out.wav") }, failed, "out.wav: there is no folder " + inHome ("none") },
        { { speech, precious + "/out.wav" }, failed, "out.wav: " + precious + " is not a folder" },
        { { speech, ScratchHome::path() },
          failed,
          "cannot write " + ScratchHome::path().string() + ": it is a folder" },
        { { speech, "/sys/out.wav" }, failed, "cannot write /sys/out.wav: permission denied" },
    };

    const auto expectRefusal = [&] (const Subprocess::Result& result, int exitCode, const std::string& complaint)
    {
        EXPECT_EQ (result.exitCode, exitCode) << complaint;
        EXPECT_EQ (std::ranges::count (result.output, '\n'), 1) << result.output;
        EXPECT_NE (result.output.find (complaint), std::string::npos) << result.output;
        EXPECT_EQ (juce::File (precious).loadFileAsString(), "a good take");
    };

    for (const auto& [arguments, exitCode, complaint] : cases)
        expectRefusal (runHost (arguments), exitCode, complaint);

    const auto onFullDisk = [&]
    {
        const FullDisk fullDisk;
        return runHost ({ speech, precious });
    };

    // The limit that stands in for a full disk is reported as the system words it.
    expectRefusal (onFullDisk(), failed, "cannot write " + precious + ": file too large");
    EXPECT_EQ (juce::File (ScratchHome::path().string()).findChildFiles (juce::File::findFiles, false, "*.tmp").size(),
               0);
}
