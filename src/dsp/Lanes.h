#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cstring>

/** A recursion cannot be vectorised along time, but independent ones can run side by side, one in each lane. */
using Lanes = juce::dsp::SIMDRegister<float>;

/** A vector of floats from memory of any alignment. */
template <typename Vector>
Vector loadUnaligned (const float* source)
{
    Vector vector;
    std::memcpy (&vector, source, sizeof (vector));
    return vector;
}

template <typename Vector>
void storeUnaligned (float* destination, Vector vector)
{
    std::memcpy (destination, &vector, sizeof (vector));
}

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

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
/** Faster forms built for AVX can stand beside the forms on Lanes, to the same bits. */
#define ZIBILO_HAS_AVX_FORMS 1

/** Eight lanes for those forms. Its arithmetic is the compiler's own, so it compiles to the instructions of the
    function it is used in: use it only in one built for AVX and inline there.
*/
using WideLanes = float __attribute__ ((vector_size (32)));

/** Whether this processor runs AVX, so that a form built for it may be chosen. Asked once, as the library loads, so
    that the audio thread never waits for the answer; anything that asks before then is given false, and so a form
    that every processor runs.
*/
inline const bool processorHasAvx = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") != 0;
}();
#endif
