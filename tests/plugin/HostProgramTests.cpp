/*
 * Runs the host program as a separate process on WAV files in a scratch home, and judges it by its
 * exit code, the text it prints and the files it leaves. Inputs are speech recordings or files put
 * together byte by byte, so that headers can be odd, damaged or unsupported. The tests go from
 * settings on the command line, through refusals and accepted formats, to exact output and the
 * messages for pipes and terminals. Many reuse the same in.wav and out.wav, so each run has to be
 * checked before the next one overwrites them.
 */
#include "support/FullDisk.h"
#include "support/ScratchHome.h"
#include "support/Signals.h"
#include "support/Subprocess.h"
#include "support/WavBytes.h"

#include <climits>
#include <filesystem>
#include <gtest/gtest.h>

namespace
{
std::string inHome (const char* name)
{
    return ScratchHome::path() / name;
}

// Takes its arguments by value so that it can put the program and the bundle in front; callers
// give the input, the output and then any NAME=VALUE settings.
Subprocess::Result runHost (std::vector<std::string> arguments)
{
    arguments.insert (arguments.begin(), { ZIBILO_HOST_PROGRAM, ZIBILO_VST3_BUNDLE });
    return Subprocess::run (arguments);
}

/** What a WAV file's format chunk says about its samples. The extensible form names its encoding in a GUID. */
struct WavFormat
{
    // The format tag: 1 is integer PCM and 3 is IEEE float. The defaults describe a plain 16-bit
    // mono file, so a test case names only the fields in which it differs.
    int encoding = 1;
    int channels = 1;
    juce::uint32 rateHz = 48000;
    int bits = 16;
    bool isExtensible = false;
};

/** A WAV file of a few frames of silence, written by hand so that it may say what no writer would. */
void writeWav (const std::string& path, const WavFormat& format)
{
    constexpr auto numFrames = 64;
    // Multiplies before dividing, so 12-bit mono gives 12 / 8 = 1 byte, and no channels give a
    // frame of 0 bytes and an empty data chunk. Such headers are written as they are, since
    // refusing them is the host's task.
    const auto frameBytes = format.channels * format.bits / 8;
    // The extensible form adds 24 bytes to the basic 16: a 2-byte length and the 22 bytes that it
    // counts.
    const auto formatBytes = format.isExtensible ? 40 : 16;

    juce::MemoryOutputStream wav;
    wav.write ("RIFF", 4);
    // Counts what follows this field: "WAVE", the format chunk with its 8-byte header, and the
    // data chunk with its own. With the defaults that is 4 + 8 + 16 + 8 + 128 = 164. The 64 frames
    // make the data an even number of bytes, so no pad byte is needed.
    wav.writeInt (4 + 8 + formatBytes + 8 + numFrames * frameBytes);
    wav.write ("WAVEfmt ", 8);
    wav.writeInt (formatBytes);
    // 0xfffe says that the real encoding is in the GUID further on, where it is written below.
    wav.writeShort ((short) (format.isExtensible ? 0xfffe : format.encoding));
    wav.writeShort ((short) format.channels);
    wav.writeInt ((int) format.rateHz);
    wav.writeInt ((int) format.rateHz * frameBytes);
    wav.writeShort ((short) frameBytes);
    wav.writeShort ((short) format.bits);

    if (format.isExtensible)
    {
        const juce::uint8 guidTail[] { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
        // The 22 bytes are 2 for the valid bits, 4 for the speaker mask and 16 for the GUID, which
        // is the encoding as 4 bytes followed by the 12 of guidTail.
        wav.writeShort (22);
        wav.writeShort ((short) format.bits);
        // Speaker mask: front centre for mono, front left and right for any other channel count.
        wav.writeInt (format.channels == 1 ? 0x4 : 0x3);
        wav.writeInt (format.encoding);
        wav.write (guidTail, sizeof (guidTail));
    }

    wav.write ("data", 4);
    wav.writeInt (numFrames * frameBytes);
    wav.writeRepeatedByte (0, (size_t) (numFrames * frameBytes));
    juce::File (path).replaceWithData (wav.getData(), wav.getDataSize());
}
} // namespace

TEST (HostProgram, AppliesItsSettingsAndTakesTheLatencyOut)
{
    // The settings mix upper and lower case and plain numbers with a unit, so this also covers how
    // names and values are matched.
    const auto [exitCode, output] =
        runHost ({ speechFiles[0], inHome ("out.wav"), "thresh=0", "Quality=4x", "lookahead=on", "Output=-6.0206 dB" });
    ASSERT_EQ (exitCode, 0) << output;

    // -6.0206 dB is a factor of 10^(-6.0206 / 20) = 0.5, so the result should be the input at half
    // its level. That holds only while the threshold of 0 dB leaves the speech alone.
    auto expected = readWav (juce::File (speechFiles[0]));
    expected.applyGain (0.5f);
    const auto result = readWav (juce::File (inHome ("out.wav")));

    // Equal lengths show that the latency was neither left as extra samples at the start nor paid
    // for with the end of the recording. It has to hold before the two are compared sample by
    // sample.
    ASSERT_EQ (result.getNumSamples(), expected.getNumSamples());

    // The oversampler's fractional delay leaves -53 dB. One sample too early or too late would leave -39 dB.
    EXPECT_LT (differenceDb (result, expected), -50.0);
}

TEST (HostProgram, TakesTheEndsOfEveryRangeAndTheTextsOfEveryChoice)
{
    // Some ends are spelled in a second way. freqLo takes 1 to 20 kHz, yet both 1 and 1000 must
    // pass, so a large bare number is read as Hz; thresh=60 must pass although its range is given
    // as -60 to 0 dB.
    const std::vector<std::string> ends[] {
        { "thresh=0", "knee=-20", "ratio=10", "freqLo=1", "freqHi=20000", "output=-10", "stereolink=0", "hicut=20",
          "saturation=100", "mix=0", "atk=0", "rel=120", "bypass=on", "audition=difference", "oversample=2X" },
        { "thresh=60", "knee=0", "ratio=1", "freqLo=1000", "freqHi=20 kHz", "output=20", "stereolink=100%", "hicut=3",
          "saturation=0", "mix=100", "atk=30", "rel=1", "lookahead=On", "audition=Filter", "msencode=off" },
    };

    for (auto settings : ends)
    {
        // The loop variable is a copy, so the table stays as it is. Input and output go in front
        // because the host expects them before the settings.
        settings.insert (settings.begin(), { speechFiles[0], inHome ("out.wav") });
        const auto [exitCode, output] = runHost (settings);
        EXPECT_EQ (exitCode, 0) << output;
    }
}

TEST (HostProgram, RefusesWithOneLineAndAReasonAndDamagesNoFile)
{
    // Serves as the output in most of the cases, so any write that starts before the refusal would
    // show. As it holds plain text, it is also the input that is not a WAV file.
    const auto precious = inHome ("precious.wav");
    juce::File (precious).replaceWithText ("a good take");

    // The two format chunks disagree about the rate, 48000 against 44100 Hz, so neither could be
    // picked without a guess.
    const auto twice = WavBytes::riff ({ WavBytes::format (1, 1, 48000, 16), WavBytes::format (1, 1, 44100, 16),
                                         WavBytes::chunk ("data", std::string (200, '\0')) });
    juce::File (inHome ("twice.wav")).replaceWithData (twice.data(), twice.size());

    const std::string speech = speechFiles[0];

    // No folder holds a name this long, whoever asks: the system's own refusal, on every file system.
    const auto overlong = inHome (std::string (NAME_MAX + 1, 'n').c_str());

    // The host exits with 2 when the command line is at fault and with 1 when a file is.
    constexpr auto badArguments = 2, failed = 1;

    // Each complaint is a fragment to be found in the output, so a case spells out only the part
    // that matters to it. The ratio of 50,000 zeros and a 4 would be 4, which is in range: it must
    // be refused for its 50,001 characters alone, and without repeating them.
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
        { { speech, precious, "ratio=." }, badArguments, "ratio=.: not a number" },
        { { speech, precious, "ratio=0x4" }, badArguments, "ratio=0x4: not a number" },
        { { speech, precious, "ratio=4e" }, badArguments, "ratio=4e: not a number" },
        { { speech, precious, "ratio=" + std::string (50'000, '0') + "4" },
          badArguments,
          "...: a value of 50001 characters is longer than any it takes; ratio takes 1 to 10:1" },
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
        { { inHome ("twice.wav"), precious }, failed, "twice.wav: it has two format chunks" },
        { { speech, inHome ("none/out.wav") }, failed, "out.wav: there is no folder " + inHome ("none") },
        { { speech, precious + "/out.wav" }, failed, "out.wav: " + precious + " is not a folder" },
        { { speech, ScratchHome::path() },
          failed,
          "cannot write " + ScratchHome::path().string() + ": it is a folder" },
        { { speech, overlong }, failed, "cannot write " + overlong + ": file name too long" },
    };

    // Holds for every refusal: the expected exit code, a single line of output that contains the
    // complaint, and the precious file unchanged, also where the case names another output.
    const auto expectRefusal = [&] (const Subprocess::Result& result, int exitCode, const std::string& complaint)
    {
        EXPECT_EQ (result.exitCode, exitCode) << complaint;
        EXPECT_EQ (std::ranges::count (result.output, '\n'), 1) << result.output;
        EXPECT_NE (result.output.find (complaint), std::string::npos) << result.output;
        EXPECT_EQ (juce::File (precious).loadFileAsString(), "a good take");
    };

    for (const auto& [arguments, exitCode, complaint] : cases)
        expectRefusal (runHost (arguments), exitCode, complaint);

    // A lambda, so that fullDisk lives just as long as the run; the result is returned first, and
    // the checks are made after it is gone.
    const auto onFullDisk = [&]
    {
        const FullDisk fullDisk;
        return runHost ({ speech, precious });
    };

    // The limit that stands in for a full disk is reported as the system words it.
    expectRefusal (onFullDisk(), failed, "cannot write " + precious + ": file too large");
    // A write that fails halfway must not leave its temporary file behind either. The search
    // covers the home folder itself, not its subfolders.
    EXPECT_EQ (juce::File (ScratchHome::path().string()).findChildFiles (juce::File::findFiles, false, "*.tmp").size(),
               0);
}

TEST (HostProgram, ReadsNumbersInEveryDecimalForm)
{
    // Exponents with and without a sign, a point with no digit before or after it, a leading plus,
    // a unit without a space, and spaces around the value. Five of them land on a limit: ratio 10,
    // knee -20, atk 0, rel 120 and output 20.
    const auto [exitCode, output] = runHost ({ speechFiles[0], inHome ("out.wav"), "ratio=1e1", "knee=-2E+1", "atk=.0",
                                               "rel=120.", "output=+20", "thresh=-6.5dB", "mix= 5.e1 % " });
    EXPECT_EQ (exitCode, 0) << output;
}

TEST (HostProgram, SaysWhatItDoesNotTakeInAWavFile)
{
    const auto in = inHome ("in.wav");
    // The whole line with its line break, while the check uses ends_with: the reason must be the
    // last thing printed, but other text may come before it.
    const auto why = [&] (const std::string& reason) { return "cannot read " + in + ": " + reason + "\n"; };
    const std::string taken = "; use 8, 16, 24 or 32-bit integers, or 32-bit floats";

    // Fields that a case leaves out keep WavFormat's defaults, so one thing at a time is wrong.
    // The unsupported encodings come in plain and extensible form, as the host must find the tag
    // in either place.
    const struct
    {
        WavFormat format;
        std::string complaint;
    } cases[] {
        { { .encoding = 3, .bits = 64 }, "64-bit float samples are not supported" + taken },
        { { .encoding = 3, .bits = 64, .isExtensible = true }, "64-bit float samples are not supported" + taken },
        { { .encoding = 3, .bits = 16 }, "16-bit float samples are not supported" + taken },
        { { .bits = 12 }, "12-bit samples are not supported" + taken },
        { { .bits = 64 }, "64-bit samples are not supported" + taken },
        { { .encoding = 2 }, "encoded samples (format 0x0002) are not supported" + taken },
        { { .encoding = 0x55, .isExtensible = true }, "encoded samples (format 0x0055) are not supported" + taken },
        { { .rateHz = 10'000'000 }, "a sample rate of 10000000 Hz is not supported; use 1 to 1000000 Hz" },
        { { .rateHz = 0 }, "a sample rate of 0 Hz is not supported; use 1 to 1000000 Hz" },
        { { .channels = 3 }, "it is neither mono nor stereo" },
        { { .channels = 0 }, "it is neither mono nor stereo" },
    };

    for (const auto& [format, complaint] : cases)
    {
        writeWav (in, format);
        const auto [exitCode, output] = runHost ({ in, inHome ("out.wav") });
        EXPECT_EQ (exitCode, 1) << complaint;
        EXPECT_TRUE (output.ends_with (why (complaint))) << output;
    }
}

TEST (HostProgram, TakesEveryWavFormatThatItReadsExactly)
{
    const auto in = inHome ("in.wav"), out = inHome ("out.wav");

    // The rates of 1 and 1,000,000 Hz are the two limits named in the refusal of the test above,
    // so both ends count as allowed.
    const WavFormat formats[] {
        { .bits = 8 },
        { .channels = 2, .bits = 24 },
        { .bits = 32 },
        { .encoding = 3, .bits = 32 },
        { .channels = 2, .bits = 24, .isExtensible = true },
        { .encoding = 3, .rateHz = 1'000'000, .bits = 32, .isExtensible = true },
        { .rateHz = 1 },
    };

    for (const auto& format : formats)
    {
        writeWav (in, format);
        const auto [exitCode, output] = runHost ({ in, out });
        EXPECT_EQ (exitCode, 0) << output;
        // Reading the output back shows that a valid file was written, and that mono stays mono
        // and stereo stays stereo.
        EXPECT_EQ (readWav (juce::File (out)).getNumChannels(), format.channels);
    }
}

// Only the format and the samples are read: what the other chunks hold reaches no parser.
TEST (HostProgram, PlaysAWavWhateverItsOtherChunksHold)
{
    // Text that corrupts the heap of JUCE 7.0.5's XML parser.
    const std::string hostileXml ("<!DOCTYPE$\xa0Z><Z x=\"&;");
    constexpr auto numFrames = 1000;
    const auto in = inHome ("in.wav"), out = inHome ("out.wav");

    // The two chunk names under which WAV files carry XML. The chunk stands before the samples, so
    // the host has to get past it to reach them.
    for (const auto* metadata : { "iXML", "axml" })
    {
        const auto wav = WavBytes::riff ({ WavBytes::format (1, 1, 48000, 16), WavBytes::chunk (metadata, hostileXml),
                                           WavBytes::chunk ("data", std::string (numFrames * 2, '\x10')) });
        juce::File (in).replaceWithData (wav.data(), wav.size());

        const auto [exitCode, output] = runHost ({ in, out });
        ASSERT_EQ (exitCode, 0) << metadata << ": " << output;
        EXPECT_EQ (readWav (juce::File (out)).getNumSamples(), numFrames) << metadata;
    }
}

// Writes through the link, as dotfile managers and shared sample folders expect.
TEST (HostProgram, WritesThroughAnOutputThatIsALink)
{
    // The target is in another folder than the link, so a file written beside the link and renamed
    // over it would not reach it.
    const auto target = ScratchHome::path() / "takes" / "de-essed.wav";
    const auto link = ScratchHome::path() / "out.wav";
    std::filesystem::create_directory (target.parent_path());
    juce::File (target.string()).replaceWithText ("an older take");
    std::filesystem::create_symlink (target, link);

    const auto [exitCode, output] = runHost ({ speechFiles[0], link });
    ASSERT_EQ (exitCode, 0) << output;

    // Both checks are needed: replacing the link with a new file would break the first, and leave
    // the older text in the target for the second to trip over.
    EXPECT_TRUE (std::filesystem::is_symlink (link));
    EXPECT_EQ (readWav (juce::File (target.string())).getNumSamples(),
               readWav (juce::File (speechFiles[0])).getNumSamples());
}

TEST (HostProgram, GivesTheInputsBytesBackWhenBypassed)
{
    const auto in = inHome ("in.wav"), out = inHome ("out.wav");
    // A fixed seed gives the same samples on each run, so a failure can be repeated.
    juce::Random random (19);

    const struct
    {
        int encoding, numChannels, bits;
    } formats[] { { 1, 1, 8 },  { 1, 2, 8 },  { 1, 1, 16 }, { 1, 2, 16 },
                  { 1, 1, 24 }, { 1, 2, 24 }, { 1, 2, 32 }, { 3, 2, 32 } };

    for (const auto [encoding, numChannels, bits] : formats)
    {
        // Full scale at both ends and random samples. A float holds 24 significant bits, so 32-bit integers keep only
        // those; the loudest, which rounds to 2^31, is clipped back to itself.
        const juce::uint32 ends[] { 0x80000000, 0x7fffffff, 0, 0xffffffff };
        constexpr auto numFrames = 4001; // Odd, so that 8-bit mono samples take a pad byte.
        std::string samples;

        for (int index = 0; index < numFrames * numChannels; ++index)
        {
            // Counts single samples, not frames, so in stereo the four fixed words fill the first
            // two frames. For floats they are replaced below by random values from -2 up to 2.
            auto word = index < (int) std::size (ends) ? ends[index] : (juce::uint32) random.nextInt();

            if (encoding == 3)
                word = std::bit_cast<juce::uint32> (4.0f * random.nextFloat() - 2.0f); // Beyond full scale too.
            else if (bits == 32 && index >= (int) std::size (ends))
                word &= 0xffffff00;

            // Keeps the top bits: 0x80000000 becomes 0x8000 at 16 bits, the most negative value.
            // 8-bit WAV samples are unsigned, so there 0x80 is silence and the words 0 and
            // 0xffffffff give the two extremes. 24-bit mono needs a pad byte as well, with 4001 *
            // 3 = 12003 bytes.
            samples += WavBytes::littleEndian (word >> (32 - bits), bits / 8);
        }

        const auto wav = WavBytes::riff (
            { WavBytes::format (encoding, numChannels, 44100, bits), WavBytes::chunk ("data", samples) });
        juce::File (in).replaceWithData (wav.data(), wav.size());

        const auto [exitCode, output] = runHost ({ in, out, "bypass=On" });
        ASSERT_EQ (exitCode, 0) << output;

        juce::MemoryBlock result;
        juce::File (out).loadFileAsData (result);
        // Compares the whole file, so header, chunk order and pad byte must match too, not just
        // the samples. The sizes are compared first, so that memcmp does not read past the shorter
        // one.
        EXPECT_TRUE (result.getSize() == wav.size() && std::memcmp (result.getData(), wav.data(), wav.size()) == 0)
            << bits << "-bit encoding " << encoding << ", " << numChannels << " channels";
    }
}

TEST (HostProgram, ReadsWhatOtherToolsWriteSayingWhatWasOdd)
{
    const auto in = inHome ("in.wav"), out = inHome ("out.wav");
    const auto stereo24 = WavBytes::format (1, 2, 48000, 24);
    // A stereo 24-bit frame is 2 * 3 = 6 bytes, so 6000 bytes are 1000 frames.
    const std::string thousandFrames (6000, '\x10');
    // A program that writes to a pipe cannot go back to fill in lengths, and may leave this
    // instead. The first case has it in both places: substr (8) drops the RIFF name and length
    // that were made, and a new pair is put in front.
    constexpr std::uint32_t unfilled = 0xffffffff;

    // The cut-off file claims 9000 bytes, 9000 / 6 = 1500 frames, but holds 6000. In both cases
    // the 1000 frames that are there must be read, with a warning and not a refusal.
    const struct
    {
        const char* what;
        std::string wav;
        int numFrames;
        std::string warning;
    } cases[] {
        { "written to a pipe",
          "RIFF" + WavBytes::littleEndian (unfilled, 4)
              + WavBytes::riff ({ stereo24, WavBytes::chunk ("data", thousandFrames, unfilled) }).substr (8),
          1000,
          "the length of its samples is not filled in, as when it is written to a pipe; they are read to its end" },
        { "cut off", WavBytes::riff ({ stereo24, WavBytes::chunk ("data", thousandFrames, 9000) }), 1000,
          "it is cut off in its samples; 1000 frames of the 1500 that it gives are read" },
    };

    for (const auto& [what, wav, numFrames, warning] : cases)
    {
        juce::File (in).replaceWithData (wav.data(), wav.size());

        // In a pipe it says what was odd, then what it always says, and nothing else.
        const auto [exitCode, output] = runHost ({ in, out });
        ASSERT_EQ (exitCode, 0) << output;
        EXPECT_TRUE (output.starts_with ("zibilo-host: " + in + ": " + warning + "\n")) << output;
        // The warning is one of the four lines; the other three are the usual output.
        EXPECT_EQ (std::ranges::count (output, '\n'), 4) << output;
        EXPECT_EQ (readWav (juce::File (out)).getNumSamples(), numFrames) << what;
    }

    // On a terminal it shows its progress, and clears it at the end.
    const auto onTerminal = Subprocess::run (
        { "script", "-qec", std::string (ZIBILO_HOST_PROGRAM) + " " + ZIBILO_VST3_BUNDLE + " " + in + " " + out,
          "/dev/null" });
    // The -e option makes script end with the host's own exit code, so this checks the host and
    // not just script. The input is still the cut-off file from the last case.
    ASSERT_EQ (onTerminal.exitCode, 0) << onTerminal.output;
    // Each \r goes back to the start of the line, so the progress is drawn over itself; the
    // closing \x1b[K erases what is left of it.
    EXPECT_NE (onTerminal.output.find ("\rDe-essing in.wav: 100 %\r\x1b[K"), std::string::npos) << onTerminal.output;
}
