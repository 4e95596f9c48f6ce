#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

using Audio = juce::AudioBuffer<float>;

/** Audio whose every sample is sampleAt (channel, index). */
inline Audio generate (int numChannels, int numSamples, auto sampleAt)
{
    Audio audio (numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            audio.setSample (channel, i, (float) sampleAt (channel, i));

    return audio;
}

inline Audio silence (int numChannels, int numSamples)
{
    return generate (numChannels, numSamples, [] (int, int) { return 0.0; });
}

inline Audio sine (int numChannels, int numSamples, double cyclesPerSample, double peakDb)
{
    const auto peak = std::pow (10.0, peakDb / 20.0);
    return generate (numChannels, numSamples,
                     [=] (int, int i)
                     { return peak * std::sin (juce::MathConstants<double>::twoPi * cyclesPerSample * i); });
}

inline Audio noise (int numChannels, int numSamples, float peak = 0.5f)
{
    juce::Random random (1);
    return generate (numChannels, numSamples, [&] (int, int) { return peak * (2.0f * random.nextFloat() - 1.0f); });
}

inline Audio readWav (const juce::File& file)
{
    const std::unique_ptr<juce::AudioFormatReader> reader (
        file.existsAsFile() ? juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true)
                            : nullptr);

    if (reader == nullptr)
        throw std::runtime_error ("cannot read " + file.getFullPathName().toStdString());

    Audio audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

/** "Side left" and "Front center", at 48 kHz. */
inline const char* const speechFiles[] { "/usr/share/sounds/alsa/Side_Left.wav",
                                         "/usr/share/sounds/alsa/Front_Center.wav" };

/** Recorded speech, looped, with other words on each channel. It starts on an "s". */
inline Audio speech (int numChannels, int numSamples)
{
    const Audio takes[] { readWav (juce::File (speechFiles[0])), readWav (juce::File (speechFiles[1])) };
    return generate (numChannels, numSamples,
                     [&] (int channel, int i)
                     { return takes[channel].getSample (0, i % takes[channel].getNumSamples()); });
}

/** A view of some of the samples of all channels. */
inline Audio slice (Audio& audio, int start, int length)
{
    return { audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length };
}

/** The RMS level over all channels from a sample on, in dBFS. Not a number if any of those samples is not. */
inline double levelDb (const Audio& audio, int from = 0)
{
    auto energy = 0.0;

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = from; i < audio.getNumSamples(); ++i)
            energy += juce::square ((double) audio.getSample (channel, i));

    return 10.0 * std::log10 (energy / (audio.getNumChannels() * (audio.getNumSamples() - from)) + 1.0e-30);
}

inline double differenceDb (const Audio& a, const Audio& b, int from = 0)
{
    const auto difference = [&] (int channel, int i) { return a.getSample (channel, i) - b.getSample (channel, i); };
    return levelDb (generate (a.getNumChannels(), a.getNumSamples(), difference), from);
}

/** What differenceDb() gives for audio that is the same to the bit. */
inline constexpr auto identicalDb = -300.0;
