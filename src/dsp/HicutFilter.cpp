/*
 * Runs a first-order low-pass over rows of samples in place and mixes its output in by an amount.
 * prepare() sizes the states, and their number decides how many rows blend() reads, so it has to
 * come first.
 */
#include "dsp/HicutFilter.h"

#include <juce_core/juce_core.h>

#include <cmath>

void HicutFilter::prepare (double newSampleRate, int numChannels)
{
    sampleRate = newSampleRate;
    states.assign ((std::size_t) numChannels, 0.0f);

    // At 44100 Hz and a cutoff of 1000 Hz, g is about 0.0714 and the coefficient 0.0666. The
    // cutoff must stay below half the rate, where the tangent has its pole.
    const auto g = (float) std::tan (juce::MathConstants<double>::pi * cutoffHz / sampleRate);
    coefficient = g / (1.0f + g);
}

void HicutFilter::setCutoffFrequency (float newCutoffHz)
{
    if (newCutoffHz == cutoffHz)
        return;

    cutoffHz = newCutoffHz;
    // The states stay, so the output runs on from its past at the new cutoff.
    const auto g = (float) std::tan (juce::MathConstants<double>::pi * cutoffHz / sampleRate);
    coefficient = g / (1.0f + g);
}

void HicutFilter::blend (float* const* rows, int start, int end, float amount)
{
    std::size_t channel = 0;

    // Five channels make two pairs, and the last runs alone below.
    for (; channel + 2 <= states.size(); channel += 2)
        blendSideBySide<2> (rows, channel, start, end, amount);

    for (; channel < states.size(); ++channel)
        blendSideBySide<1> (rows, channel, start, end, amount);
}

template <std::size_t numChannelsSideBySide>
void HicutFilter::blendSideBySide (float* const* rows, std::size_t firstChannel, int start, int end, float amount)
{
    std::array<float, numChannelsSideBySide> running;
    std::array<float*, numChannelsSideBySide> row;

    for (std::size_t channel = 0; channel < numChannelsSideBySide; ++channel)
    {
        running[channel] = states[firstChannel + channel];
        row[channel] = rows[firstChannel + channel];
    }

    for (int i = start; i < end; ++i)
    {
        for (std::size_t channel = 0; channel < numChannelsSideBySide; ++channel)
        {
            auto& sample = row[channel][i];
            // The state advances on the unblended sample, even at amount 0. At amount 0.25, a
            // sample of 1 with a low-pass output of 0.2 becomes 0.8.
            sample += (step (running[channel], sample) - sample) * amount;
        }
    }

    for (std::size_t channel = 0; channel < numChannelsSideBySide; ++channel)
        states[firstChannel + channel] = running[channel];
}
