#pragma once

#include <juce_dsp/juce_dsp.h>

#include <deque>

/** The sound of the plug-in, pinned: the whole chain once more, a sample at a time, with every setting worked out anew
    for every sample. It shares no code with the plug-in, and is never to be made fast.
*/
class ReferenceChain
{
public:
    /** Normalised, in the host's order. */
    using Values = std::array<float, 19>;

    ReferenceChain (double hostRate, int numChannels, int blockSize, const Values&);

    void process (juce::AudioBuffer<float>&, const Values&);

private:
    struct Channel
    {
        std::array<std::array<float, 2>, 6> highPass {}, lowPass {};
        double envelope = 0.0;

        std::deque<float> gains, audio;
        float stage1 = 1.0f, stage2 = 1.0f;

        std::array<float, 12> saturator {};
        float hicut = 0.0f;
    };

    void prepare (const Values&);
    float ramp (std::size_t slot, int step, int numSteps) const;
    void processFrame (std::vector<float>& frame, const Values& now, bool lowPassWasOut);
    float band (Channel&, float x, const Values& now, bool lowPassIsOut) const;
    float gain (Channel&, float band, const Values& now) const;
    void lookAhead (Channel&, float& x, float& gain) const;
    float saturate (Channel&, float x, float saturation, float mix) const;

    const double hostRate;
    const int blockSize;
    std::vector<Channel> channels;

    int order = -1;
    double rate = 0.0;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;

    Values previous, current;
    float fade = 0.0f;
    bool lowPassOut = false;
};
