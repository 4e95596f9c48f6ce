// Plays a WAV file through the built plug-in: zibilo-host PLUGIN.vst3 IN.wav OUT.wav [NAME=VALUE ...]

#include "host/HostedPlugin.h"
#include "processor/ReplaceFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

namespace
{
constexpr auto sibilanceLowHz = 5000.0;
constexpr auto sibilanceHighHz = 10000.0;

struct Recording
{
    juce::AudioBuffer<float> audio;
    double sampleRate;
    int bitsPerSample;
};

[[noreturn]] void fail (const juce::String& message)
{
    throw std::runtime_error (message.toStdString());
}

Recording read (const juce::File& file)
{
    constexpr auto mostSamples = 1 << 30;
    constexpr auto highestRate = 1.0e6;

    const auto cannotRead = [&] (const char* why) { fail ("cannot read " + file.getFullPathName() + ": " + why); };
    auto stream = file.existsAsFile() ? file.createInputStream() : nullptr;

    if (stream == nullptr)
        cannotRead ("it is missing or may not be opened");

    const std::unique_ptr<juce::AudioFormatReader> reader (
        juce::WavAudioFormat().createReaderFor (stream.release(), true));

    if (reader == nullptr || reader->sampleRate > highestRate)
        cannotRead ("it is not a WAV file");

    if (reader->numChannels > 2)
        cannotRead ("it is neither mono nor stereo");

    if (reader->lengthInSamples > mostSamples)
        cannotRead ("it is too long");

    if (reader->lengthInSamples * reader->numChannels * reader->bitsPerSample / CHAR_BIT > file.getSize())
        cannotRead ("its end is missing");

    Recording recording { { (int) reader->numChannels, (int) reader->lengthInSamples },
                          reader->sampleRate,
                          (int) reader->bitsPerSample };

    if (! reader->read (&recording.audio, 0, recording.audio.getNumSamples(), 0, true, true))
        cannotRead ("its samples are damaged");

    return recording;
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

    if (! isEncoded || ! replaceFile (file, bytes))
        fail ("cannot write " + file.getFullPathName());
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

void apply (const juce::String& setting, HostedPlugin& plugin)
{
    if (! setting.containsChar ('='))
        fail ("expected NAME=VALUE, not \"" + setting + "\"");

    plugin.set (setting.upToFirstOccurrenceOf ("=", false, false), setting.fromFirstOccurrenceOf ("=", false, false));
}

void run (const juce::StringArray& arguments)
{
    constexpr auto numFiles = 3;

    if (arguments.size() < numFiles)
        fail ("usage: zibilo-host PLUGIN.vst3 IN.wav OUT.wav [NAME=VALUE ...]");

    const auto fileAt = [&] (int index)
    { return juce::File::getCurrentWorkingDirectory().getChildFile (arguments[index]); };
    const auto bundle = fileAt (0), inputFile = fileAt (1), outputFile = fileAt (2);

    const auto input = read (inputFile);
    HostedPlugin plugin (bundle);

    for (int index = numFiles; index < arguments.size(); ++index)
        apply (arguments[index], plugin);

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
    catch (const std::exception& error)
    {
        std::cerr << "zibilo-host: " << error.what() << "\n";
        return 1;
    }
}
