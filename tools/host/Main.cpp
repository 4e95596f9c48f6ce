// Plays a WAV file through the built plug-in: zibilo-host PLUGIN.vst3 IN.wav OUT.wav [NAME=VALUE ...]

#include "host/HostedPlugin.h"
#include "host/WavReader.h"
#include "host/WavWriter.h"
#include "processor/ReplaceFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <string_view>
#include <unistd.h>

namespace
{
constexpr auto sibilanceLowHz = 5000.0;
constexpr auto sibilanceHighHz = 10000.0;

constexpr auto exitFailed = 1;
constexpr auto exitBadArguments = 2;

/** A command line that asks for what cannot be done, found before anything is read or written. */
struct BadArguments : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail (const juce::String& message)
{
    throw std::runtime_error (message.toStdString());
}

[[noreturn]] void refuse (const juce::String& message)
{
    throw BadArguments (message.toStdString());
}

/** The system's words for a failure, as the rest of a sentence. */
juce::String lowercased (const juce::Result& failure)
{
    const auto why = failure.getErrorMessage();
    return why.substring (0, 1).toLowerCase() + why.substring (1);
}

/** A file opened for reading a block at a time, and the reader of its samples. */
struct InputFile
{
    std::unique_ptr<juce::FileInputStream> stream;
    std::unique_ptr<WavReader> reader;
};

[[noreturn]] void cannotRead (const juce::File& file, const juce::String& why)
{
    fail ("cannot read " + file.getFullPathName() + ": " + why);
}

InputFile open (const juce::File& file)
{
    if (file.isDirectory())
        cannotRead (file, "it is a folder");

    if (! file.exists())
        cannotRead (file, "there is no such file");

    InputFile input { std::make_unique<juce::FileInputStream> (file), nullptr };

    if (input.stream->failedToOpen())
        cannotRead (file, "it may not be opened");

    auto* const stream = input.stream.get();
    const auto fromFile = [stream] (std::uint64_t position, std::span<juce::uint8> into) -> std::size_t
    {
        if (! stream->setPosition ((juce::int64) position))
            return 0;

        // The stream reads at most 2^31 bytes at a time.
        std::size_t numCopied = 0;

        while (numCopied < into.size())
        {
            const auto numWanted = (int) std::min<std::size_t> (into.size() - numCopied, 1 << 30);
            const auto numRead = stream->read (into.data() + numCopied, numWanted);

            if (numRead <= 0)
                break;

            numCopied += (std::size_t) numRead;
        }

        return numCopied;
    };

    auto reader = WavReader::open (fromFile, (std::uint64_t) stream->getTotalLength());

    if (const auto* why = std::get_if<juce::String> (&reader))
        cannotRead (file, *why);

    if (stream->getStatus().failed())
        cannotRead (file, lowercased (stream->getStatus()));

    input.reader = std::move (std::get<std::unique_ptr<WavReader>> (reader));
    return input;
}

/** Says so, before any work is done, when the output's folder is missing: the commonest slip. */
void checkCanBeWritten (const juce::File& file)
{
    const auto folder = file.getParentDirectory();
    const auto cannotWrite = [&] (const juce::String& why)
    { fail ("cannot write " + file.getFullPathName() + ": " + why); };

    if (file.isDirectory())
        cannotWrite ("it is a folder");

    if (! folder.exists())
        cannotWrite ("there is no folder " + folder.getFullPathName());

    if (! folder.isDirectory())
        cannotWrite (folder.getFullPathName() + " is not a folder");
}

/** The RMS level of the sibilant band over all channels of a recording, heard a block at a time. */
class SibilantLevel
{
public:
    SibilantLevel (double sampleRate, int numChannels)
        : filters ((std::size_t) numChannels), power ((std::size_t) numChannels)
    {
        constexpr auto sectionsPerEdge = 4;

        isHeard = sibilanceLowHz < sampleRate / 2.0;
        std::vector<juce::IIRCoefficients> edges { juce::IIRCoefficients::makeHighPass (sampleRate, sibilanceLowHz) };

        if (sibilanceHighHz < sampleRate / 2.0)
            edges.push_back (juce::IIRCoefficients::makeLowPass (sampleRate, sibilanceHighHz));

        for (auto& channel : filters)
        {
            for (const auto& edge : edges)
            {
                for (int section = 0; section < sectionsPerEdge; ++section)
                {
                    channel.emplace_back();
                    channel.back().setCoefficients (edge);
                }
            }
        }
    }

    void add (const juce::AudioBuffer<float>& block)
    {
        numFrames += (std::uint64_t) block.getNumSamples();

        if (! isHeard)
            return;

        band.makeCopyOf (block, true);

        for (std::size_t channel = 0; channel < filters.size(); ++channel)
        {
            auto* const samples = band.getWritePointer ((int) channel);

            for (auto& filter : filters[channel])
                filter.processSamples (samples, band.getNumSamples());

            for (int i = 0; i < band.getNumSamples(); ++i)
                power[channel] += samples[i] * samples[i];
        }
    }

    juce::String toString() const
    {
        auto sum = 0.0;

        for (const auto channelPower : power)
            sum += juce::square (numFrames == 0 ? 0.0f : (float) std::sqrt (channelPower / (double) numFrames));

        return juce::Decibels::toString (juce::Decibels::gainToDecibels (std::sqrt (sum / (double) power.size())), 1);
    }

private:
    std::vector<std::vector<juce::IIRFilter>> filters;
    std::vector<double> power;
    std::uint64_t numFrames = 0;
    bool isHeard;
    juce::AudioBuffer<float> band;
};

/** Shows on a terminal how much of the file is done; in a pipe or a log it says nothing. */
class Progress
{
public:
    Progress (const juce::File& file, std::uint64_t numFrames) : name (file.getFileName()), total (numFrames) {}

    /** Leaves the line as it was. */
    void finish()
    {
        if (std::exchange (shown, -1) >= 0)
            std::cerr << "\r\x1b[K" << std::flush;
    }

    ~Progress() { finish(); }

    void advance (int numFrames)
    {
        done += (std::uint64_t) numFrames;

        if (! isTerminal)
            return;

        const auto percent = total == 0 ? 100 : (int) (done * 100 / total);

        if (percent != shown)
        {
            std::cerr << "\rDe-essing " << name << ": " << percent << " %" << std::flush;
            shown = percent;
        }
    }

private:
    const bool isTerminal = isatty (STDERR_FILENO) != 0;
    const juce::String name;
    const std::uint64_t total;
    std::uint64_t done = 0;
    int shown = -1;
};

//======================================================================================================================
/** A value's text as the plug-in shows it, without the zeros that end its decimals: "-60.0" becomes "-60". */
juce::String shortened (juce::String text)
{
    text = text.trim();
    return text.containsChar ('.') ? text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".") : text;
}

constexpr auto longestText = 128;

/** The texts of a switch or a choice, as the window shows them. */
juce::StringArray textsOf (const juce::AudioProcessorParameter& parameter)
{
    juce::StringArray texts;
    const auto last = parameter.getNumSteps() - 1;

    for (int step = 0; step <= last; ++step)
        texts.add (parameter.getText ((float) step / (float) last, longestText));

    return texts;
}

/** What a parameter takes, as in "-60 to 0 dB" or "Off or On". */
juce::String acceptedBy (const juce::AudioProcessorParameter& parameter)
{
    if (parameter.isDiscrete())
    {
        auto texts = textsOf (parameter);
        const auto last = texts[texts.size() - 1];
        texts.remove (texts.size() - 1);
        return texts.joinIntoString (", ") + " or " + last;
    }

    const auto unit = parameter.getLabel().trim();
    const auto gap = juce::CharacterFunctions::isLetter (unit[0]) ? " " : "";
    return shortened (parameter.getText (0.0f, longestText)) + " to "
           + shortened (parameter.getText (1.0f, longestText)) + gap + unit;
}

/** How many ASCII digits the text holds from a position on. */
std::size_t countDigits (std::string_view text, std::size_t from)
{
    auto end = from;

    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;

    return end - from;
}

bool isSignAt (std::string_view text, std::size_t at)
{
    return at < text.size() && (text[at] == '+' || text[at] == '-');
}

/** The length of the decimal number that starts the text, or 0 when there is none: "-6", "6.", ".5", "5e3". An 'e'
    without digits after it is not part of the number. */
std::size_t lengthOfNumber (std::string_view text)
{
    std::size_t end = isSignAt (text, 0) ? 1 : 0;
    const auto wholeDigits = countDigits (text, end);
    end += wholeDigits;

    if (end < text.size() && text[end] == '.')
    {
        const auto fractionDigits = countDigits (text, end + 1);

        if (wholeDigits + fractionDigits == 0)
            return 0;

        end += 1 + fractionDigits;
    }
    else if (wholeDigits == 0)
    {
        return 0;
    }

    if (end < text.size() && (text[end] == 'e' || text[end] == 'E'))
    {
        const auto exponent = end + 1 + (isSignAt (text, end + 1) ? 1 : 0);

        if (const auto exponentDigits = countDigits (text, exponent); exponentDigits > 0)
            end = exponent + exponentDigits;
    }

    return end;
}

/** A number, then at most the parameter's unit: "-6", "-6.5 dB", "5e3". Read in one pass, so that no length of text
    can make it fail in any other way than by refusing. */
std::optional<double> readNumber (const juce::String& text, const juce::String& unit)
{
    const auto utf8 = text.trim().toStdString();
    const auto length = lengthOfNumber (utf8);

    if (length == 0)
        return std::nullopt;

    if (const auto after = juce::String::fromUTF8 (utf8.data() + length, (int) (utf8.size() - length)).trim();
        after.isNotEmpty() && ! after.equalsIgnoreCase (unit.trim()))
        return std::nullopt;

    return std::strtod (utf8.substr (0, length).c_str(), nullptr);
}

/** The normalised value that a text sets, if the parameter reads it as it stands and does not have to limit it. */
std::optional<float> readWithinRange (const juce::AudioProcessorParameter& parameter, double number)
{
    if (! std::isfinite (number))
        return std::nullopt;

    const auto valueOf = [&] (double typed)
    {
        std::ostringstream text;
        text << std::setprecision (17) << typed;
        return parameter.getValueForText (text.str());
    };

    const auto value = valueOf (number);

    if (value > 0.0f && value < 1.0f)
        return value;

    // A number on an end of the range moves inside when nudged inwards. One beyond the end by more than the nudge, a
    // hundred-thousandth of it, stays at the end whichever way it is nudged.
    const auto nudge = std::max (std::abs (number), 1.0) * 1.0e-5;

    for (const auto nudged : { number - nudge, number + nudge })
        if (const auto moved = valueOf (nudged); moved > 0.0f && moved < 1.0f)
            return value;

    return std::nullopt;
}

/** A text from the command line as a message repeats it: whole, or its start when it is longer than any text that a
    parameter shows. */
juce::String quoted (const juce::String& text)
{
    constexpr auto longestQuoted = 40;
    return text.length() > longestText ? text.substring (0, longestQuoted) + "..." : text;
}

void apply (const juce::String& setting, HostedPlugin& plugin)
{
    if (! setting.containsChar ('='))
        refuse ("expected NAME=VALUE, not \"" + quoted (setting) + "\"");

    const auto name = setting.upToFirstOccurrenceOf ("=", false, false);
    const auto text = setting.fromFirstOccurrenceOf ("=", false, false).trim();
    auto* parameter = plugin.findParameter (name);

    if (parameter == nullptr)
        refuse (quoted (setting) + ": there is no parameter named \"" + quoted (name) + "\"");

    const auto refuseValue = [&] (const juce::String& why)
    { refuse (quoted (setting) + ": " + why + "; " + quoted (name) + " takes " + acceptedBy (*parameter)); };

    if (text.isEmpty())
        refuseValue ("no value");

    if (text.length() > longestText)
        refuseValue ("a value of " + juce::String (text.length()) + " characters is longer than any it takes");

    if (parameter->isDiscrete())
    {
        const auto texts = textsOf (*parameter);
        const auto index = texts.indexOf (text, true);

        if (index < 0)
            refuseValue ("not one of its settings");

        parameter->setValue ((float) index / (float) (texts.size() - 1));
        return;
    }

    const auto number = readNumber (text, parameter->getLabel());

    if (! number)
        refuseValue ("not a number");

    const auto value = readWithinRange (*parameter, *number);

    if (! value)
        refuseValue ("out of range");

    parameter->setValue (*value);
}

void run (const juce::StringArray& arguments)
{
    constexpr auto numFiles = 3;

    if (arguments.size() < numFiles)
        refuse ("usage: zibilo-host PLUGIN.vst3 IN.wav OUT.wav [NAME=VALUE ...]");

    const auto fileAt = [&] (int index)
    { return juce::File::getCurrentWorkingDirectory().getChildFile (arguments[index]); };
    const auto bundle = fileAt (0), inputFile = fileAt (1), outputFile = fileAt (2);

    HostedPlugin plugin (bundle);

    for (int index = numFiles; index < arguments.size(); ++index)
        apply (arguments[index], plugin);

    const auto input = open (inputFile);
    const auto& reader = *input.reader;
    const auto& format = reader.getFormat();
    const auto numFrames = reader.getNumFrames();

    for (const auto& warning : reader.getWarnings())
        std::cerr << "zibilo-host: " << inputFile.getFullPathName() << ": " << warning << "\n";

    checkCanBeWritten (outputFile);

    SibilantLevel before (format.sampleRate, format.numChannels), after (format.sampleRate, format.numChannels);
    Progress progress (inputFile, numFrames);

    const auto readInput = [&] (juce::AudioBuffer<float>& block)
    {
        if (input.reader->readNext (block) != block.getNumSamples())
            cannotRead (inputFile, input.stream->getStatus().failed() ? lowercased (input.stream->getStatus())
                                                                      : "it ends before its samples do");

        before.add (block);
    };

    const auto written =
        replaceFileSayingWhy (outputFile,
                              [&] (juce::OutputStream& stream)
                              {
                                  WavWriter writer (stream, format, numFrames);

                                  plugin.render (numFrames, format.sampleRate, format.numChannels, readInput,
                                                 [&] (const juce::AudioBuffer<float>& block)
                                                 {
                                                     writer.write (block);
                                                     after.add (block);
                                                     progress.advance (block.getNumSamples());
                                                 });
                                  writer.finish();
                              });

    progress.finish();

    if (written.failed())
        fail ("cannot write " + outputFile.getFullPathName() + ": " + lowercased (written));

    std::cout << "Sibilant band (5 to 10 kHz): " << before.toString() << " before, " << after.toString() << " after\n"
              << "Result:  " << outputFile.getFullPathName() << "\n"
              << "Plug-in: " << bundle.getFullPathName() << "\n";
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray arguments;

    for (int index = 1; index < argc; ++index)
        arguments.add (juce::String::fromUTF8 (argv[index]));

    try
    {
        run (arguments);
        return 0;
    }
    catch (const BadArguments& error)
    {
        std::cerr << "zibilo-host: " << error.what() << "\n";
        return exitBadArguments;
    }
    catch (const std::exception& error)
    {
        std::cerr << "zibilo-host: " << error.what() << "\n";
        return exitFailed;
    }
}
