#pragma once

#include <cstddef>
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

    /** The delay in samples that a preparation at this rate gives. */
    static int windowSizeAt (double sampleRate);

    /** The owner's note of whether it ran the stage in the previous block. */
    bool lookaheadWasOn = false;

    /** Turns each gain, in place, into the minimum of the last windowSize gains, its own among them; after a reset
        the window holds only the gains that have come since. On equal values (+0 and -0 among them) the latest
        sample is the one taken. The gains must not be NaN.
    */
    class WindowedMinimum
    {
    public:
        /** Takes the memory; the only call that allocates. */
        void prepare (int newWindowSize);
        void reset();
        void process (float* gains, std::size_t numSamples);

    private:
        // The gains are taken in segments of one window each, counted from the last reset. Every window then spans
        // the tail of the previous segment and the head of the current one, so its minimum is the smaller of a
        // minimum from the window's start to the end of the previous segment and a running minimum since the start
        // of the current one. That is two scans per sample and no branch on the data, whatever the block length.
        std::vector<float> segment;      ///< The current segment's gains so far.
        std::vector<float> suffixMinima; ///< The previous segment's, one window long, and a last entry of +inf.
        float runningMinimum = 0.0f;     ///< Of the current segment so far.
        std::size_t phase = 0;           ///< Gains in the current segment so far, below the window size.
    };

private:
    struct DelayLine
    {
        void process (float* data, int numSamples);

        std::vector<float> buffer;
        int position = 0;
    };

    struct ChannelState
    {
        WindowedMinimum minimum;
        float stage1 = 1.0f;
        float stage2 = 1.0f;
        DelayLine gainDelay;
        DelayLine audioDelay;
    };

    template <std::size_t numChannelsSideBySide>
    void processSideBySide (float* const* gains, int firstChannel, int numSamples);

    template <std::size_t numChannelsSideBySide>
    void smooth (ChannelState* const* states, float* const* gains, int numSamples) const;

    double sampleRate = 0.0;
    int numChannels = 0;
    int blockSize = 0;
    int windowSize = 0;
    float attack = 1.0f;
    float release = 1.0f;
    std::vector<float> scratch; ///< A row of delayed gains for each channel.
    std::vector<ChannelState> channelStates;
};
