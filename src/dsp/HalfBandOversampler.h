#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

/** Up- and downsampling by 2^order through half-band FIR stages, sample for sample what juce::dsp::Oversampling gives
    with equiripple filters at its best quality and a whole-sample latency. JUCE designs the filters and reports the
    latency; the stages here run its taps with its sums in its order, but for a whole row of outputs at a
    time over a history of past inputs, instead of shifting the history along for every sample. The constructor
    allocates; the rest is for one thread at a time and allocates nothing.
*/
class HalfBandOversampler
{
public:
    static constexpr int maxOrder = 4;

    HalfBandOversampler (int numChannels, int order, int maxBlockSize);
    ~HalfBandOversampler();

    /** Whole samples at the host's rate, as juce::dsp::Oversampling reports them. */
    float getLatencyInSamples() const noexcept;

    /** The same for any order up to maxOrder, without an oversampler. The first call asks JUCE for every order and
        allocates; later calls allocate nothing, from any thread.
    */
    static float latencyInSamples (int order);

    /** Empties every filter's history, as if no sample had come through yet. */
    void reset() noexcept;

    /** Returns the input at 2^order times its rate. The block stays valid, and may be changed in place, until the
        next call of processSamplesDown, which reads it.
    */
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;

    /** Brings the block that processSamplesUp returned back to the host's rate, into the output. */
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

private:
    class Stage;

    std::vector<std::unique_ptr<Stage>> stages;

    /** After the stages, the fraction of a sample that makes their latency whole. */
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Thiran> fractionalDelayLine { 8 };
    float fractionalDelay = 0.0f;

    juce::AudioBuffer<float> unchanged; ///< At order 0, the samples that go up and come down as they are.

    JUCE_DECLARE_NON_COPYABLE (HalfBandOversampler)
};
