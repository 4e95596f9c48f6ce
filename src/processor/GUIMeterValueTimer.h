#pragma once

#include <mutex>
#include <vector>

/** Hands meter values from the audio thread to the editor: the audio is folded into one value per channel and frame,
    and the frames wait in a small ring. Any thread; the lock is held for one block or one frame at most.
*/
class GUIMeterValueTimer
{
public:
    /** Which magnitude of a frame is kept. */
    enum class Mode
    {
        peak,
        minimum
    };

    explicit GUIMeterValueTimer (Mode);

    /** Sizes and empties the collector. */
    void prepareToPlay (double sampleRate, int blockSize, int newNumChannels, double framesPerSecond);

    /** Folds in every step-th sample. While the ring is full the open frame grows, so no peak is ever missed. */
    void readBlock (const float* const* channelData, int numSamples, int step);

    /** Gives the oldest waiting frame, or nothing. Once the audio has stopped, it gives frames that let a meter fall.
     */
    void readFrame (std::vector<float>& out);

    /** Makes the next read drop everything collected until then. */
    void requestReset();

private:
    void reset();
    void fold (const float* const* channelData, int firstPosition, int numPositions, int step);
    void closeFrame();

    const Mode mode;
    const float resetValue;

    std::size_t numChannels = 2;
    std::size_t ringFrames = 0;
    int samplesPerFrame = 0;

    std::size_t readIndex = 0;
    std::size_t writeIndex = 0;
    std::size_t pendingFrames = 0;
    std::size_t emptyReads = 0; ///< Counts no further than ringFrames.
    int frameSampleCount = 0;   ///< Counts no further than samplesPerFrame.
    bool resetRequested = false;

    std::vector<std::vector<float>> frames;
    std::vector<float> accumulators;
    std::recursive_mutex lock;
};
