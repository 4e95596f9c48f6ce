// Plays a WAV file through the built plug-in: zibilo-host PLUGIN.vst3 IN.wav OUT.wav [NAME=VALUE ...]

#include "host/HostedPlugin.h"
#include "host/WavReader.h"
#include "processor/ReplaceFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <string_view>

namespace
{
constexpr auto sibilanceLowHz = 5000.0;
constexpr auto sibilanceHighHz = 10000.0;

constexpr auto exitFailed = 1;
constexpr auto exitBadArguments = 2;

using Recording = WavReader::Recording;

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

Recording read (const juce::File& file)
{
    // The longest recording in the widest frames, and room for the chunks around it, such as a picture of the cover.
    constexpr juce::int64 otherChunksBytes = 1 << 26;
    constexpr auto mostBytes = WavReader::mostFrames * WavReader::mostFrameBytes + otherChunksBytes;

    const auto cannotRead = [&] (const juce::String& why)
    { fail ("cannot read " + file.getFullPathName() + ": " + why); };
    if (file.isDirectory())
        cannotRead ("it is a folder");

    if (! file.exists())
        cannotRead ("there is no such file");

    juce::FileInputStream stream (file);

    if (stream.failedToOpen())
        cannotRead ("it may not be opened");

    if (stream.getTotalLength() > mostBytes)
        cannotRead ("it is too long");

    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes, mostBytes + 1);

    if (stream.getStatus().failed())
        cannotRead (lowercased (stream.getStatus()));

    if ((juce::int64) bytes.getSize() > mostBytes)
        cannotRead ("it is too long");

    auto recording = WavReader::read ({ static_cast<const juce::uint8*> (bytes.getData()), bytes.getSize() });

    if (const auto* why = std::get_if<juce::String> (&recording))
        cannotRead (*why);

    return std::move (std::get<Recording> (recording));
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

void write (const Recording& recording, const juce::File& file)
{
    const auto& audio = recording.audio;

    juce::MemoryBlock bytes;
    auto stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        stream.get(), recording.sampleRate, (unsigned) audio.getNumChannels(), recording.bitsPerSample, {}, 0));

    if (writer != nullptr)
        std::ignore = stream.release(); // The writer has taken it over.

    const auto isEncoded = writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    writer.reset();

    if (! isEncoded)
        fail ("cannot write " + file.getFullPathName() + ": the WAV format does not take this audio");

    if (const auto written = replaceFileSayingWhy (file, { bytes.begin(), bytes.getSize() }); written.failed())
        fail ("cannot write " + file.getFullPathName() + ": " + lowercased (written));
}

/** The RMS level of the sibilant band over all channels, as text. */
juce::String sibilantLevel (Recording recording)
{
    constexpr auto sectionsPerEdge = 4;
    const auto rate = recording.sampleRate;
    const auto length = recording.audio.getNumSamples();

    std::vector<juce::IIRCoefficients> edges;

    if (sibilanceLowHz < rate / 2.0)
        edges.push_back (juce::IIRCoefficients::makeHighPass (rate, sibilanceLowHz));
    else
        recording.audio.clear();

    if (sibilanceHighHz < rate / 2.0)
        edges.push_back (juce::IIRCoefficients::makeLowPass (rate, sibilanceHighHz));

    auto power = 0.0;

    for (int channel = 0; channel < recording.audio.getNumChannels(); ++channel)
    {
        for (const auto& edge : edges)
        {
            for (int section = 0; section < sectionsPerEdge; ++section)
            {
                juce::IIRFilter filter;
                filter.setCoefficients (edge);
                filter.processSamples (recording.audio.getWritePointer (channel), length);
            }
        }

        power += juce::square (recording.audio.getRMSLevel (channel, 0, length));
    }

    return juce::Decibels::toString (
        juce::Decibels::gainToDecibels (std::sqrt (power / recording.audio.getNumChannels())), 1);
}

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

    const auto input = read (inputFile);
    checkCanBeWritten (outputFile);

    const Recording output { plugin.render (input.audio, input.sampleRate), input.sampleRate, input.bitsPerSample };
    write (output, outputFile);

    std::cout << "Sibilant band (5 to 10 kHz): " << sibilantLevel (input) << " before, " << sibilantLevel (output)
              << " after\n"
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
