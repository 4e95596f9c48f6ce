// Feeds the host's WAV reader any bytes: once as they come, so that the header is tried too, and once as the chunks
// behind a sound header. What it gives back is checked against what the bytes can hold, and every sample is used; the
// host's writer writes it again, and the reader must give back every sample of that to the bit.

#include "FuzzTarget.h"
#include "host/WavReader.h"
#include "host/WavWriter.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
void use (const WavReader::Recording& recording, std::size_t size)
{
    const auto& audio = recording.audio;
    const auto bytesPerFrame = (std::size_t) (audio.getNumChannels() * recording.bitsPerSample / 8);

    if (audio.getNumChannels() < 1 || audio.getNumChannels() > 2 || recording.sampleRate < 1.0
        || recording.sampleRate > 1.0e6 || (std::size_t) audio.getNumSamples() * bytesPerFrame > size)
        __builtin_trap();

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (const auto sample : std::span (audio.getReadPointer (channel), (std::size_t) audio.getNumSamples()))
            if (recording.bitsPerSample != 32 && ! (sample >= -1.0f && sample < 1.0f))
                __builtin_trap(); // Integers below 32 bits reach neither end of the float range.
}

/** Writes the recording in its own format and reads it back. */
void writeAndReadAgain (const WavReader::Recording& recording)
{
    const auto& audio = recording.audio;
    juce::MemoryOutputStream stream;
    WavWriter writer (stream,
                      { recording.sampleRate, audio.getNumChannels(), recording.bitsPerSample, recording.isFloat },
                      (std::uint64_t) audio.getNumSamples());
    writer.write (audio);
    writer.finish();

    const auto again = WavReader::read ({ static_cast<const juce::uint8*> (stream.getData()), stream.getDataSize() });
    const auto* readAgain = std::get_if<WavReader::Recording> (&again);

    if (readAgain == nullptr || ! readAgain->warnings.isEmpty()
        || readAgain->audio.getNumSamples() != audio.getNumSamples())
        __builtin_trap();

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        if (std::memcmp (readAgain->audio.getReadPointer (channel), audio.getReadPointer (channel),
                         sizeof (float) * (std::size_t) audio.getNumSamples())
            != 0)
            __builtin_trap();
}

void read (std::span<const juce::uint8> bytes)
{
    const auto result = WavReader::read (bytes);

    if (const auto* recording = std::get_if<WavReader::Recording> (&result))
    {
        use (*recording, bytes.size());
        writeAndReadAgain (*recording);
    }
    else if (std::get<juce::String> (result).isEmpty())
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    read ({ data, size });

    const auto listLength = (juce::uint32) (size + 4);
    std::vector<juce::uint8> wav { 'R', 'I', 'F', 'F' };

    for (int shift = 0; shift < 32; shift += 8)
        wav.push_back ((juce::uint8) (listLength >> shift));

    wav.insert (wav.end(), { 'W', 'A', 'V', 'E' });
    wav.insert (wav.end(), data, data + size);
    read (wav);

    return 0;
}
