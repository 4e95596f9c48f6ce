#pragma once

#include <array>
#include <vector>

/** The output high-cut: a first-order low-pass in topology-preserving form with one state per channel, whose
    arithmetic is that of juce::dsp::FirstOrderTPTFilter in low-pass mode. Its row form runs two channels side by side,
    each as it would alone, so that one channel's recursion runs while the other's waits. For one thread at a time.
*/
class HicutFilter
{
public:
    /** Clears the state. */
    void prepare (double newSampleRate, int numChannels);

    /** Works the coefficient out again only for a new cutoff. */
    void setCutoffFrequency (float newCutoffHz);

    /** The low-pass output for one sample of one channel. */
    float processSample (int channel, float input) { return step (states[(std::size_t) channel], input); }

    /** x += (y - x) * amount for the samples from start to end of every channel's row, y being the low-pass output for
        x: the filter blended in by an amount.
    */
    void blend (float* const* rows, int start, int end, float amount);

private:
    float step (float& state, float input) const
    {
        const auto v = coefficient * (input - state);
        const auto output = v + state;
        state = output + v;
        return output;
    }

    template <std::size_t numChannelsSideBySide>
    void blendSideBySide (float* const* rows, std::size_t firstChannel, int start, int end, float amount);

    double sampleRate = 44100.0;
    float cutoffHz = 1000.0f;
    float coefficient = 0.0f; ///< G = g / (1 + g), g = tan (pi cutoff / rate).
    std::vector<float> states;
};
