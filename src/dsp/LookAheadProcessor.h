#pragma once

#include <cstdint>
#include <vector>

/** The 2 ms lookahead. It delays the audio and turns each gain into a smoothed minimum of the gains to come, so that
    a reduction has been eased in by the time the sample that caused it comes out. For one thread at a time.
*/
class LookAheadProcessor
{
public:
    /** Rebuilds and resets the stage if any of the three differs from the last preparation. */
    void prepare (double newSampleRate, int newNumChannels, int newBlockSize);

    /** Fills the window with unity gain and the audio delay with silence. */
    void reset();

    /** In place. A resulting gain is never above the gain of the delayed sample that it goes with. */
    void processGains (float* gains, int channel, int numSamples);

    /** The same for every channel's row at once. Side by side, one channel's smoothing runs while another's waits for
        its last step, and each gives what it would alone.
    */
    void processGains (float* const* gains, int numSamples);

    void delayAudio (float* audio, int channel, int numSamples);

    /** The delay in samples. */
    int getWindowSize() const { return windowSize; }

    /** The owner's note of whether it ran the stage in the previous block. */
    bool lookaheadWasOn = false;

private:
    struct DelayLine
    {
        void process (float* data, int numSamples);

        std::vector<float> buffer;
        int position = 0;
    };

    struct MinEntry
    {
        float value = 1.0f;
        std::uint32_t expiry = 1; ///< The count at which the entry leaves the window.
    };

    struct ChannelState
    {
        // From head to tail the ring holds, in rising order, the gains that can still become the minimum.
        std::vector<MinEntry> ring;
        std::size_t head = 0;
        std::size_t tail = 0;
        std::uint32_t counter = 0; ///< Only compared for equality, so wrapping round does no harm.

        float stage1 = 1.0f;
        float stage2 = 1.0f;
        DelayLine gainDelay;
        DelayLine audioDelay;
    };

    template <std::size_t numChannelsSideBySide>
    void processSideBySide (float* const* gains, int firstChannel, int numSamples);

    void takeWindowedMinimum (ChannelState&, float* gains, int numSamples) const;

    template <std::size_t numChannelsSideBySide>
    void smooth (ChannelState* const* states, float* const* gains, int numSamples) const;

    double sampleRate = 0.0;
    int numChannels = 0;
    int blockSize = 0;
    int windowSize = 0;
    std::size_t capacity = 0;
    float attack = 1.0f;
    float release = 1.0f;
    std::vector<float> scratch; ///< A row of delayed gains for each channel.
    std::vector<ChannelState> channelStates;
};
