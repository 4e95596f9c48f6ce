#pragma once

#include <cstdint>

/** A block that processes one channel, a sample at a time, in double precision. For one thread at a time. */
class IAudioSignalProcessor
{
public:
    IAudioSignalProcessor() = default;
    IAudioSignalProcessor (const IAudioSignalProcessor&) = default;
    IAudioSignalProcessor& operator= (const IAudioSignalProcessor&) = default;
    virtual ~IAudioSignalProcessor() = default;

    virtual bool reset (double sampleRate) = 0;
    virtual double processAudioSample (double input) = 0;
    virtual bool canProcessAudioFrame() = 0;

    virtual void setSampleRate (double) {}
    virtual void enableAuxInput (bool) {}
    virtual double processAuxInputAudioSample (double input) { return input; }

    virtual bool processAudioFrame (const float* input, float* output, std::uint32_t count)
    {
        for (std::uint32_t i = 0; i < count; ++i)
            output[i] = (float) processAudioSample (input[i]);

        return true;
    }

protected:
    /** A recursion's result below this counts as 0: it would be a denormal in single precision. */
    static constexpr double underflowBound = 1.175494351e-38;
};
