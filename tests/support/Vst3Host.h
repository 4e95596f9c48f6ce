#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pluginterfaces/vst/ivstaudioprocessor.h>

/** A bare VST3 host with no JUCE in it, for the tests and the fuzz targets: it loads a built bundle as a Linux host
    does, creates the plug-in's component and its controller, connects them, and makes each call of the interfaces
    with whatever values it is given, checked or not, so that what the plug-in does with them can be seen.

    One thread makes every call, and stands for the host's message thread and its audio thread at once. The module
    stays loaded until the last host made from it is gone.
*/
class Vst3Host
{
public:
    using Result = Steinberg::tresult;

    /** How a stream hands the plug-in its bytes. Every way is one that the interfaces allow. */
    struct Reading
    {
        /** Bytes given to a read at most; 0 gives all that is asked for. */
        std::int32_t bytesPerRead = 0;
        /** Whether the stream can say its size, through ISizeableStream. */
        bool saysItsSize = true;
        /** The size it says, if not the true one. */
        std::optional<std::int64_t> claimedSize;
    };

    struct Parameter
    {
        Steinberg::Vst::ParamID id = 0;
        std::u16string title;
        std::int32_t stepCount = 0;
        double defaultNormalised = 0.0;
        std::int32_t flags = 0;
    };

    /** A point of a parameter's change within a block, as the process call's queue carries it. */
    struct Change
    {
        Steinberg::Vst::ParamID id = 0;
        std::int32_t sampleOffset = 0;
        double normalisedValue = 0.0;
    };

    /** Loads the bundle (a `.vst3` folder), creates the first audio effect in it with its controller, initialises
        both, connects them and switches on the buses that the plug-in wants on. Throws std::runtime_error with the
       reason if any step fails. */
    explicit Vst3Host (const std::string& bundlePath);
    ~Vst3Host();

    Vst3Host (const Vst3Host&) = delete;
    Vst3Host& operator= (const Vst3Host&) = delete;

    // The component.
    Result setState (const std::vector<std::uint8_t>& bytes, Reading reading);
    Result setState (const std::vector<std::uint8_t>& bytes) { return setState (bytes, Reading {}); }
    /** The state that the component writes, or nothing if it refuses. The stream takes at most bytesPerWrite bytes a
        write, if that is above 0, as a stream may. */
    std::optional<std::vector<std::uint8_t>> getState (std::int32_t bytesPerWrite = 0);
    Result setupProcessing (double sampleRate, std::int32_t maxSamplesPerBlock,
                            std::int32_t processMode = Steinberg::Vst::kRealtime);
    Result setBusArrangements (std::vector<Steinberg::Vst::SpeakerArrangement> inputs,
                               std::vector<Steinberg::Vst::SpeakerArrangement> outputs);
    /** Switches an audio bus on or off, as a host does before it activates the component: the plug-in reads and
        writes only the buses switched on. Each that the plug-in wants on is on from the start, as hosts do. */
    Result activateBus (bool input, std::int32_t index, bool active);
    Result setActive (bool active);
    Result setProcessing (bool processing);
    std::uint32_t getLatencySamples();
    /** The number of channels of each of the component's audio buses in one direction, from their arrangements. */
    std::vector<int> getChannelsPerBus (bool inputs);

    /** Processes a block of numSamples, which may be any number at all: every bus gets buffers of that many samples
        (of one, when it is below one), its channels as its arrangement says. The input channels of all buses in turn
        are taken from `input` where it has them, and are silent elsewhere; the output comes back in `output`, one
        vector a channel of all buses in turn. `playing` is what the process context says of the transport. */
    Result process (std::int32_t numSamples, const std::vector<std::vector<float>>& input,
                    std::vector<std::vector<float>>& output, const std::vector<Change>& changes = {},
                    bool playing = true);

    // The controller.
    Result setComponentState (const std::vector<std::uint8_t>& bytes, Reading reading);
    Result setComponentState (const std::vector<std::uint8_t>& bytes) { return setComponentState (bytes, Reading {}); }
    std::vector<Parameter> getParameters();
    Result setParamNormalized (Steinberg::Vst::ParamID id, double normalisedValue);
    double getParamNormalized (Steinberg::Vst::ParamID id);
    /** The text the controller shows for the value, or nothing if it refuses. */
    std::optional<std::u16string> getParamStringByValue (Steinberg::Vst::ParamID id, double normalisedValue);
    /** The value that the controller reads from the text, or nothing if it refuses. The text may hold anything; it is
        cut at 127 units and ended, as a String128 is. */
    std::optional<double> getParamValueByString (Steinberg::Vst::ParamID id, const std::u16string& text);
    double normalizedParamToPlain (Steinberg::Vst::ParamID id, double normalisedValue);
    double plainParamToNormalized (Steinberg::Vst::ParamID id, double plainValue);

    /** The flags of every restartComponent call that the controller has made of the host so far, or'd together. It
        may call from a thread of its own. */
    std::int32_t getRestartFlags() const;

    /** The text of a UTF-16 string, in UTF-8. */
    static std::string toUtf8 (const std::u16string& text);

private:
    struct Module;
    struct HostObjects;
    struct Plugin;

    std::shared_ptr<Module> module;
    std::unique_ptr<HostObjects> hostObjects;
    std::unique_ptr<Plugin> plugin;
};
