#pragma once

#include "dsp/JuceFilter.h"

#include <array>

namespace SCFilter
{
/** Several JuceFilter stages in series, all at the same edges. For one thread at a time. */
template <std::size_t numStages>
class Cascade : public Filt
{
public:
    using Filt::process;

    void setHz (bool highPass, float hz, int channel) override
    {
        for (auto& stage : stages)
            stage.setHz (highPass, hz, channel);
    }

    float process (float sample, int channel) override
    {
        for (auto& stage : stages)
        {
            stage.bypassHighPass = bypassHighPass;
            stage.bypassLowPass = bypassLowPass;
            sample = stage.process (sample, channel);
        }

        return sample;
    }

protected:
    void prepare() override
    {
        for (auto& stage : stages)
            stage.prepareToPlay (sampleRate, numChannels, blockSize);
    }

    std::array<JuceFilter, numStages> stages;
};

/** Two stages, with the edges as they are given. */
class JuceFilterHard final : public Cascade<2>
{
};
} // namespace SCFilter
