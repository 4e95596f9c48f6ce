/*
 * Drives a VST3 plug-in straight through its binary's exported functions and COM-style interfaces,
 * and supplies the in-memory objects a host must hand over: a state stream and parameter change
 * queues. Construction loads the module, creates the component and its controller, connects them
 * and activates the stereo buses. After that, start must come before process, while restore and
 * state move the plug-in's bytes through a Stream. Changes owns its Queues, and process passes
 * them on within a block. Failed lookups and loads are reported as non-fatal gtest failures, so
 * the calling test runs on.
 */
#include "plugin/BareHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>

namespace bare
{
namespace
{
// Adds no reference, because the objects here report a fixed count of 1 and live as long as the
// C++ code that owns them. A refused request still clears the out pointer, as COM rules demand.
template <typename Interface>
tresult queryOne (Interface* self, const TUID wanted, void** object)
{
    if (FUnknownPrivate::iidEqual (wanted, Interface::iid) || FUnknownPrivate::iidEqual (wanted, FUnknown::iid))
    {
        *object = self;
        return kResultOk;
    }

    *object = nullptr;
    return kNoInterface;
}

juce::String titleOf (const Vst::ParameterInfo& info)
{
    return juce::String (
        juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title)));
}
} // namespace

Stream::Stream (std::string initialBytes, int32 bytesPerRead, bool knowsItsSize)
    : bytes (std::move (initialBytes)), bytesPerCall (bytesPerRead), knowsSize (knowsItsSize)
{}

tresult PLUGIN_API Stream::queryInterface (const TUID wanted, void** object)
{
    // ISizeableStream is a second base at another address, so it needs its own cast. When the size
    // is hidden, a reader has to go on reading until it gets 0 bytes.
    if (FUnknownPrivate::iidEqual (wanted, ISizeableStream::iid))
    {
        if (! knowsSize)
        {
            *object = nullptr;
            return kNoInterface;
        }

        *object = static_cast<ISizeableStream*> (this);
        return kResultOk;
    }

    // Naming IBStream settles which of the two FUnknown bases answers a request for FUnknown.
    return queryOne<IBStream> (this, wanted, object);
}

tresult PLUGIN_API Stream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    // The smallest of request, cap and remainder wins. With 10 bytes, a cap of 4 and requests for
    // 8, successive reads give 4, 4, 2 and then 0, each with kResultOk, so only the count shows a
    // short read or the end. A negative request counts as 0.
    const auto count =
        std::min ({ (std::size_t) std::max (numBytes, 0), (std::size_t) bytesPerCall, bytes.size() - position });
    std::memcpy (buffer, bytes.data() + position, count);
    position += count;

    if (numBytesRead != nullptr)
        *numBytesRead = (int32) count;

    return kResultOk;
}

tresult PLUGIN_API Stream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
{
    // The cap holds for writes too, so a caller must look at the count written.
    const auto count = (std::size_t) std::clamp (numBytes, 0, bytesPerCall);
    // Overwrites what lies ahead and grows the string for the rest: 3 bytes written at position 4
    // of 6 replace 2 and leave 7.
    bytes.replace (position, std::min (count, bytes.size() - position), static_cast<const char*> (buffer), count);
    position += count;

    if (numBytesWritten != nullptr)
        *numBytesWritten = (int32) count;

    return kResultOk;
}

tresult PLUGIN_API Stream::seek (int64 offset, int32 mode, int64* result)
{
    const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? (int64) position : (int64) bytes.size();

    // The end itself is a valid position, one past it is not. In 10 bytes, -3 from the end gives
    // 7, while +1 from the end is refused and the position stays where it was.
    if (base + offset < 0 || base + offset > (int64) bytes.size())
        return kInvalidArgument;

    position = (std::size_t) (base + offset);

    if (result != nullptr)
        *result = (int64) position;

    return kResultTrue;
}

tresult PLUGIN_API Stream::tell (int64* result)
{
    *result = (int64) position;
    return kResultOk;
}

tresult PLUGIN_API Stream::getStreamSize (int64& size)
{
    size = (int64) bytes.size();
    return kResultOk;
}

tresult PLUGIN_API Stream::setStreamSize (int64 size)
{
    bytes.resize ((std::size_t) size);
    return kResultOk;
}

tresult PLUGIN_API Queue::queryInterface (const TUID wanted, void** object)
{
    return queryOne<Vst::IParamValueQueue> (this, wanted, object);
}

tresult PLUGIN_API Queue::getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value)
{
    if (index < 0 || index >= getPointCount())
        return kResultFalse;

    std::tie (sampleOffset, value) = points[(std::size_t) index];
    return kResultTrue;
}

tresult PLUGIN_API Queue::addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index)
{
    // The index is taken before appending, so it is that of the new point. Points keep the order
    // of the calls and aren't sorted, so callers add them by rising sample offset, as VST3
    // expects.
    index = getPointCount();
    points.emplace_back (sampleOffset, value);
    return kResultTrue;
}

tresult PLUGIN_API Changes::queryInterface (const TUID wanted, void** object)
{
    return queryOne<Vst::IParameterChanges> (this, wanted, object);
}

Vst::IParamValueQueue* PLUGIN_API Changes::getParameterData (int32 index)
{
    return index >= 0 && index < getParameterCount() ? queues[(std::size_t) index].get() : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API Changes::addParameterData (const Vst::ParamID& id, int32& index)
{
    // Doesn't search for the id: adding the same one twice makes two queues. The returned pointer
    // stays valid when the vector grows, since each queue is allocated by itself, but it remains
    // owned by this object.
    index = getParameterCount();
    return queues.emplace_back (std::make_unique<Queue> (id)).get();
}

Host::Host (const juce::File& bundle)
{
    // For a bundle named Name.vst3 this is Name.vst3/Contents/x86_64-linux/Name.so.
    const auto binary =
        bundle.getChildFile ("Contents/x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
    library = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE (library, nullptr) << dlerror();

    using ModuleEntry = bool (*) (void*);
    using GetFactory = IPluginFactory*(PLUGIN_API*) ();

    // Leaves component null, which the destructor takes as the sign that there is nothing to shut
    // down.
    if (library == nullptr)
        return;

    // The module has to be initialised before its factory is asked for. owned takes over the
    // reference the call returns without adding another, here and for the objects created below.
    reinterpret_cast<ModuleEntry> (dlsym (library, "ModuleEntry")) (library);
    factory = owned (reinterpret_cast<GetFactory> (dlsym (library, "GetPluginFactory"))());

    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo info;
        factory->getClassInfo (i, &info);

        if (std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            Vst::IComponent* created = nullptr;
            factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&created));
            component = owned (created);
        }
    }

    component->initialize (nullptr);
    processor = FUnknownPtr<Vst::IAudioProcessor> (component);

    // The controller is a class of its own, and the component names which one belongs to it.
    TUID controllerId;
    component->getControllerClassId (controllerId);
    Vst::IEditController* created = nullptr;
    factory->createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&created));
    controller = owned (created);
    controller->initialize (nullptr);

    // Connected in both directions, so that either half can send messages to the other.
    FUnknownPtr<Vst::IConnectionPoint> componentPoint (component), controllerPoint (controller);
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);

    // Arrangements are negotiated while the component is inactive. Buses start out inactive and
    // have to be switched on one by one.
    Vst::SpeakerArrangement in = Vst::SpeakerArr::kStereo, out = Vst::SpeakerArr::kStereo;
    processor->setBusArrangements (&in, 1, &out, 1);

    for (const auto direction : { Vst::kInput, Vst::kOutput })
        component->activateBus (Vst::kAudio, direction, 0, true);
}

Host::~Host()
{
    if (component == nullptr)
        return;

    // Undoes start in reverse: processing stops before the component is deactivated.
    processor->setProcessing (false);
    component->setActive (false);

    FUnknownPtr<Vst::IConnectionPoint> componentPoint (component), controllerPoint (controller);
    componentPoint->disconnect (controllerPoint);
    controllerPoint->disconnect (componentPoint);

    controller->terminate();
    component->terminate();
    controller = nullptr;
    processor = nullptr;
    component = nullptr;
    factory = nullptr;

    using ModuleExit = bool (*)();
    reinterpret_cast<ModuleExit> (dlsym (library, "ModuleExit"))();
}

tresult Host::setUp (int32 maxBlockSize, double sampleRate)
{
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlockSize, sampleRate };
    return processor->setupProcessing (setup);
}

tresult Host::start (int32 maxBlockSize, double sampleRate)
{
    // setupProcessing is only allowed while the component is inactive, so it precedes setActive.
    // Its result is returned, but activation goes ahead whatever it says.
    const auto result = setUp (maxBlockSize, sampleRate);
    component->setActive (true);
    processor->setProcessing (true);
    return result;
}

tresult Host::process (std::vector<std::vector<float>>& output, const std::vector<std::vector<float>>& input,
                       int32 numSamples, Changes* changes)
{
    // The bus buffers take non-const pointers, so the plug-in gets a copy and the caller's input
    // can't change.
    auto in = input;
    // Sized by the first input channel, not by numSamples, so input needs at least one channel and
    // numSamples must not exceed its length. In a shorter block the samples beyond it start as
    // zeros.
    output.assign (input.size(), std::vector<float> (input.front().size()));

    std::vector<float*> inChannels, outChannels;

    for (std::size_t channel = 0; channel < input.size(); ++channel)
    {
        inChannels.push_back (in[channel].data());
        outChannels.push_back (output[channel].data());
    }

    Vst::AudioBusBuffers inBus, outBus;
    inBus.numChannels = outBus.numChannels = (int32) input.size();
    inBus.channelBuffers32 = inChannels.data();
    outBus.channelBuffers32 = outChannels.data();

    // Without changes the plug-in sees an empty list, not a null pointer.
    Changes noChanges;
    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = numSamples;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = changes != nullptr ? changes : &noChanges;

    return processor->process (data);
}

tresult Host::restore (Stream& stream)
{
    stream.seek (0, IBStream::kIBSeekSet, nullptr);
    const auto result = component->setState (&stream);
    // The component has moved the position, and the controller must read the same bytes from the
    // start. Only the component's result is returned.
    stream.seek (0, IBStream::kIBSeekSet, nullptr);
    controller->setComponentState (&stream);
    return result;
}

std::string Host::state()
{
    Stream stream;
    EXPECT_EQ (component->getState (&stream), kResultOk);
    return stream.bytes;
}

// Needs the exact title and takes the first match. Without one the test is marked as failed and
// kNoParamId comes back.
Vst::ParamID Host::idOf (const juce::String& title) const
{
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info;
        controller->getParameterInfo (i, info);

        if (titleOf (info) == title)
            return info.id;
    }

    ADD_FAILURE() << "no parameter " << title;
    return Vst::kNoParamId;
}

Vst::ParamID Host::bypassId() const
{
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info;
        controller->getParameterInfo (i, info);

        // Recognised by its flag, so the title doesn't matter.
        if ((info.flags & Vst::ParameterInfo::kIsBypass) != 0)
            return info.id;
    }

    ADD_FAILURE() << "no host bypass";
    return Vst::kNoParamId;
}
} // namespace bare
