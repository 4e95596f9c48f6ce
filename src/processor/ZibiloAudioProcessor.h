#pragma once

#include "dsp/DynamicsProcessor.h"
#include "dsp/Filt.h"
#include "dsp/HalfBandOversampler.h"
#include "dsp/HicutFilter.h"
#include "dsp/LookAheadProcessor.h"
#include "dsp/MSConverter.h"
#include "dsp/SaturationProcessor.h"
#include "processor/BackgroundTasks.h"
#include "processor/BypassDelay.h"
#include "processor/BypassFade.h"
#include "processor/GUIMeterValueTimer.h"
#include "processor/GUIUndoRedo.h"
#include "processor/VeltranoAudioProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <mutex>

class ZibiloAudioProcessorEditor;

/** The plug-in: the signal chain and everything that outlives the editor's window. The host may prepare it, run it,
    save it and restore it on different threads at once; the audio thread never waits for any of them.
*/
class ZibiloAudioProcessor final : public VeltranoAudioProcessor
{
public:
    ZibiloAudioProcessor();

    const juce::String getName() const override { return JucePlugin_Name; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "default"; }
    void changeProgramName (int, const juce::String&) override {}

    //== Audio =========================================================================================================
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}

    using AudioProcessor::processBlock;
    using AudioProcessor::processBlockBypassed;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    /** The host's bypass: the dry signal, as late as the processed signal would be. */
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    //== State =========================================================================================================
    void getStateInformation (juce::MemoryBlock&) override;

    /** Tells neither the host nor the parameters' listeners. Bytes that are no state change nothing. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Loads a state at the user's wish, and then tells the host what changed. False if the bytes are no state. */
    bool recallState (const juce::MemoryBlock&);

    juce::String getPresetPath() const;
    void setPresetPath (const juce::String&);

    /** Which of the two A/B slots the current settings belong to. */
    bool isOnSlotA() const;

    /** Stores the settings in the current slot and recalls the other, which leaves them as they are if it is empty. */
    void switchToOtherSlot();
    void copyToOtherSlot();

    //== Editor ========================================================================================================
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    /** The editor calls this first thing in its destructor; after it, no thread can be refreshing that editor. */
    void editorIsClosing (const ZibiloAudioProcessorEditor&);

    /** Makes an open editor show the parameters' current values. Any thread. */
    void refreshEditor();

    GUIMeterValueTimer inputMeter { GUIMeterValueTimer::Mode::peak };
    GUIMeterValueTimer detectorMeter { GUIMeterValueTimer::Mode::peak };
    GUIMeterValueTimer gainReductionMeter { GUIMeterValueTimer::Mode::minimum };

    /** The part of the gap that a falling meter closes on each of the editor's ticks. */
    static constexpr double levelMeterSmoothing = 0.4;
    static constexpr double reductionMeterSmoothing = 0.4;

    GUIUndoRedo undoHistory { *this };
    BackgroundTasks backgroundTasks;

private:
    /** What stays fixed for one block. */
    struct BlockContext
    {
        juce::AudioBuffer<float>& buffer;
        int factor;
        int rowLength; ///< The buffer's length times the oversampling factor.
        AuditionMode auditionMode;
        bool msActive;
        bool lookaheadOn;
        bool filterSatOn;
    };

    // Preparation.cpp
    void prepareChain();
    void layOutRows();
    void prepareOversampler();
    void prepareSideChain();
    void prepareMeters();
    void prepareOutputStages();
    int latencyInSamples (int order, bool lookaheadOn) const;
    int longestLatencyInSamples() const;
    void updateLatency();

    // ProcessBlock.cpp
    void process (juce::AudioBuffer<float>&, bool hostBypassed);
    BlockContext beginBlock (juce::AudioBuffer<float>&);
    void deEss (const BlockContext&);
    void upsample (const BlockContext&);
    void isolateBand (const BlockContext&);
    void computeGains (const BlockContext&);
    void applyLookahead (const BlockContext&);
    void linkChannels (const BlockContext&);
    void applyGains (const BlockContext&);
    void downsample (const BlockContext&);
    void stepGainSettings();

    // OutputStages.cpp
    void applySaturation (const BlockContext&);
    bool saturate (const BlockContext&, const std::vector<float*>& rows);
    void applyMix (const BlockContext&);
    void applyHicut (const BlockContext&);
    bool hasOnlyTheHostsZeros (const BlockContext&) const;
    int findFirstHicutSampleNeeded (const BlockContext&, float cutoffHz);
    void applyBypass (const BlockContext&);
    void applyOutputGain (const BlockContext&);

    // State.cpp
    bool loadState (const void* data, std::size_t size);

    template <typename... Slots>
    bool isAnySmoothing (Slots... slots)
    {
        return (smoothers[slots].isSmoothing() || ...);
    }

    //== The signal chain ==============================================================================================
    /** Recursive, because a block prepares again after a change of Quality. Blocks only ever try to take it. */
    std::recursive_mutex processingLock;

    bool isPrepared = false;
    double hostRate = 0.0;
    int hostBlockSize = 0;
    int numChannels = 0;
    int oversamplingOrder = 0;
    double oversampledRate = 0.0;
    int oversampledBlockSize = 0;

    std::array<ParamSmooth, Slot::count> smoothers;
    MSConverter msConverter;
    std::unique_ptr<HalfBandOversampler> oversampler;
    std::unique_ptr<SCFilter::Filt> sideChainFilter;
    static constexpr int sideChainFilterKind = 3;
    std::vector<DynamicsProcessor> gainComputers;
    LookAheadProcessor lookAhead;
    SaturationProcessor saturator;
    HicutFilter hicutFilter;
    float largestHicutInput = 0.0f; ///< Of all the high-cut has filtered; it bounds the filter's state.
    bool saturationLeftAudioAlone = false;

    /** The end of an unheard block that the high-cut runs over, and what it was worked out for. */
    struct HicutTail
    {
        double sampleRate = 0.0;
        float cutoffHz = 0.0f;
        int largestInputExponent = 0;
        int numSamples = 0;
    } hicutTail;
    BypassFade bypassFade;
    BypassDelay bypassDelay;

    // Rows of oversampled samples. None carries anything from one block to the next.
    std::vector<float> workBlock;
    std::vector<float*> signalRows; ///< Per channel; in the oversampler, or at 1X in the host's own buffer.
    std::vector<float*> bandRows;   ///< Per channel: the side-chain band.
    std::vector<float*> gainRows;   ///< Per channel: linear gains.
    float* detectorLevelRow = nullptr;
    float* minGainRow = nullptr;

    //== State =========================================================================================================
    /** Makes each save and each load one step, and guards the members below it. The audio thread never takes it. */
    mutable std::recursive_mutex stateLock;

    juce::String presetPath;
    juce::MemoryBlock stateA, stateB;
    bool abInitialised = false;
    bool onSlotA = true;

    //== Editor ========================================================================================================
    std::mutex editorLock;
    ZibiloAudioProcessorEditor* openEditor = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZibiloAudioProcessor)
};
