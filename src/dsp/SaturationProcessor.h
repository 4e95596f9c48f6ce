#pragma once

#include <array>
#include <atomic>
#include <limits>
#include <vector>

/** A soft saturation relative to the signal's own envelope, taken separately for each half-wave: samples far above
    the envelope are pressed towards a ceiling, so the colour does not depend on the level. The settings are atomic;
    everything else is for one thread at a time.
*/
class SaturationProcessor
{
public:
    /** The curves. Only the classic one has a drive, a mix and a state. */
    enum class Type
    {
        classic = 0,
        exponential = 1,
        quadratic = 3
    };

    Type type = Type::classic;

    /** Clears the state only if the rate or the channel count changed. */
    void prepare (double newSampleRate, int newNumChannels, float saturation, float newMix);

    /** From 0, a drive of -42 dB, to 1, a drive of 0 dB. */
    void setSaturation (float saturation);

    void setMix (float newMix) { mix = newMix; }
    float getMix() const { return mix; }

    /** Saturates one sample with the curve that `type` selects. */
    void process (float& sample, int channel);

    void processClassic (float& sample, int channel);

    /** Which instructions the block form may use. Every choice gives the same bits; the baseline is there so that
        it can be checked against the others on any machine.
    */
    enum class Instructions
    {
        baseline,
        fastest
    };

    /** The same as process() for every sample of every channel, but that with the classic curve and a mix of 0 it
        leaves the audio as it is, where process() could round it.
    */
    void processBlock (float* const* data, int numSamples, Instructions instructions = Instructions::fastest);

    /** The one-pole stages of one half-wave of one channel, or with Lanes of several side by side. */
    template <typename Sample>
    struct HalfWave
    {
        std::array<Sample, 4> envelope {};
        std::array<Sample, 2> gain {};
    };

private:
    /** Where an unheard block's stages have to start, so that they end it where they would have. */
    struct Needed
    {
        int envelopes = 0;
        int gains = 0;
    };

    void processClassicInLanes (float* const* data, int numSamples, Instructions instructions);
    Needed findFirstNeeded (const float* const* data, int numSamples) const;
    int envelopeSamplesToForget (float largestDifference) const;
    void measureForgetting (double rate);

    static constexpr int unlimited = std::numeric_limits<int>::max();

    std::atomic<double> sampleRate { 0.0 };
    std::atomic<int> numChannels { 0 };
    std::atomic<float> coefficient { 0.0f };
    std::atomic<float> drive { 1.0f };
    std::atomic<float> mix { 0.0f };

    /** For each channel in turn, its positive and then its negative half-wave. */
    std::vector<HalfWave<float>> state;

    /** By the number of halvings, from 0 to beyond the range of a float: the samples in which the envelopes shrink a
        difference in their state by that much.
    */
    std::array<int, 256> samplesToForget {};
    int gainMemorySamples = 0;
};
