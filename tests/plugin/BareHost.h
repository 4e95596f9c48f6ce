#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <string>
#include <vector>

namespace bare
{
using namespace Steinberg;

/** A host's stream of state bytes in memory. It reads at most as many bytes a call as it is told, as a stream may,
    and says its size only if told to.
*/
class Stream final : public IBStream, public ISizeableStream
{
public:
    explicit Stream (std::string initialBytes = {}, int32 bytesPerRead = std::numeric_limits<int32>::max(),
                     bool knowsItsSize = true);

    tresult PLUGIN_API queryInterface (const TUID wanted, void** object) override;
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override;
    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override;
    tresult PLUGIN_API seek (int64 position, int32 mode, int64* result) override;
    tresult PLUGIN_API tell (int64* position) override;

    tresult PLUGIN_API getStreamSize (int64& size) override;
    tresult PLUGIN_API setStreamSize (int64 size) override;

    std::string bytes;

private:
    const int32 bytesPerCall;
    const bool knowsSize;
    std::size_t position = 0;
};

/** The changes of one parameter in a block. */
class Queue final : public Vst::IParamValueQueue
{
public:
    explicit Queue (Vst::ParamID idToChange) : id (idToChange) {}

    tresult PLUGIN_API queryInterface (const TUID wanted, void** object) override;
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return (int32) points.size(); }
    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override;
    tresult PLUGIN_API addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index) override;

private:
    Vst::ParamID id;
    std::vector<std::pair<int32, Vst::ParamValue>> points;
};

/** The parameter changes of a block, in either direction. */
class Changes final : public Vst::IParameterChanges
{
public:
    tresult PLUGIN_API queryInterface (const TUID wanted, void** object) override;
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override;
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override;

    std::vector<std::unique_ptr<Queue>> queues;
};

/** Loads the built VST3 and speaks to it through its interfaces alone, as a host does, with nothing between: no
    value is checked on its way in. Stereo in and out, 32-bit samples. For the thread that made it.
*/
class Host
{
public:
    explicit Host (const juce::File& bundle);
    ~Host();

    /** Sets up, activates and starts processing, as a host does before its first block. */
    tresult start (int32 maxBlockSize, double sampleRate = 48000.0);
    tresult setUp (int32 maxBlockSize, double sampleRate = 48000.0);

    /** Processes a block of the given length through the host's own buffers, which are as long as the input. The
        changes go in through the block's parameter queue.
    */
    tresult process (std::vector<std::vector<float>>& output, const std::vector<std::vector<float>>& input,
                     int32 numSamples, Changes* changes = nullptr);

    /** The component's state, and the controller brought up to date from it, as a host restores a project. */
    tresult restore (Stream& stream);
    std::string state();

    Vst::ParamID idOf (const juce::String& title) const;
    Vst::ParamID bypassId() const;

    IPtr<Vst::IComponent> component;
    IPtr<Vst::IAudioProcessor> processor;
    IPtr<Vst::IEditController> controller;

private:
    void* library = nullptr;
    IPtr<IPluginFactory> factory;
};
} // namespace bare
