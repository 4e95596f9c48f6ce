#pragma once

#include <juce_dsp/juce_dsp.h>

/** A recursion cannot be vectorised along time, but independent ones can run side by side, one in each lane. */
using Lanes = juce::dsp::SIMDRegister<float>;

/** A short run of frames with one value per lane, small enough for the stack. It can be read and written a whole frame
    or a single value at a time. For one thread at a time.
*/
struct LaneBuffer
{
    static constexpr int maxFrames = 64;
    static constexpr int numLanes = (int) Lanes::size();

    Lanes getFrame (int frame) const { return Lanes::fromRawArray (values + frame * numLanes); }
    void setFrame (int frame, Lanes lanes) { lanes.copyToRawArray (values + frame * numLanes); }

    float& at (int frame, int lane) { return values[frame * numLanes + lane]; }

    alignas (Lanes) float values[maxFrames * numLanes] {};
};
