#pragma once

#include "dsp/ParamSmooth.h"

#include <memory>

namespace SCFilter
{
/** A side-chain band filter: a high-pass at the lower edge and a low-pass at the upper, with a state per channel.
    Prepare it, give each channel its edges, then process in place. For one thread at a time.
*/
class Filt
{
public:
    virtual ~Filt() = default;

    /** Rebuilds the filter through prepare() if any of the three differs from the last preparation. */
    virtual void prepareToPlay (double newSampleRate, int newNumChannels, int newBlockSize);

    /** Sets the lower edge if highPass is true, else the upper. */
    virtual void setHz (bool highPass, float hz, int channel) = 0;

    virtual float process (float sample, int channel) = 0;
    virtual void process (float* data, int channel, int numSamples);
    virtual void process (float** data, int numSamples);

    /** Filters with edges that follow two ramps of normalised values. Call it for channel 0 first and then for the
        others, all with the same length. A filter that cannot move its edges keeps those of setHz().
    */
    virtual void processAutomated (float* data, int channel, int numSamples, ParamSmooth& lowEdge,
                                   ParamSmooth& highEdge);

    /** Every channel, at the edges of setHz(). */
    virtual void processAutomated (float** data, int numSamples, ParamSmooth& lowEdge, ParamSmooth& highEdge);

    /** One block of every channel with edges that follow the ramps: processAutomated() for each channel in turn, or a
        faster way to the same result.
    */
    virtual void processBlock (float* const* data, int numSamples, ParamSmooth& lowEdge, ParamSmooth& highEdge);

    bool bypassHighPass = false;
    bool bypassLowPass = false;

protected:
    virtual void prepare() = 0;

    double sampleRate = 0.0;
    int numChannels = 0;
    int blockSize = 0;
};

/** Kind 1 is JuceFilter, 2 JuceFilterHard, 3 JuceFilterHard2 and any other OriginalFilter. */
std::unique_ptr<Filt> createFilter (int kind);
} // namespace SCFilter
