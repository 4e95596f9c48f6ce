/*
 * Loads a VST3 bundle straight from its shared library and drives it as a small host would. A host
 * object holds a shared module, the host-side objects that the plug-in calls back, and one plug-in
 * instance made of a component, a processor and a controller. Construction loads the module, then
 * creates, initialises and connects the instance; after that the public methods mostly pass a call
 * on and hand back the plug-in's own result code. State travels through an in-memory stream, and
 * audio and parameter changes through the buffers and queues that process builds for each block.
 * Setup has to be accepted before process has a sample rate to pass on.
 */
#include "support/Vst3Host.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>

#include <dlfcn.h>

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <pluginterfaces/vst/vstspeaker.h>

using namespace Steinberg;

namespace
{
// TUID is an array type, so both parameters are really pointers. The size comes from the type
// because sizeof (a) would give the 8 bytes of a pointer here, not the 16 of an identifier.
bool sameIid (const TUID a, const TUID b)
{
    return std::memcmp (a, b, sizeof (TUID)) == 0;
}

/** Asks an object of the plug-in for another of its interfaces; the pointer it gives holds a reference. */
template <typename Interface>
Interface* queryPlugin (FUnknown* object, const TUID wanted)
{
    void* result = nullptr;

    if (object == nullptr || object->queryInterface (wanted, &result) != kResultOk)
        return nullptr;

    return static_cast<Interface*> (result);
}

// Gives back one reference and accepts null, so the optional interfaces need no check at the call.
void releasePlugin (FUnknown* object)
{
    if (object != nullptr)
        object->release();
}

// Cuts the text to 127 units so that the terminator fits into the 128: a text of 200 units fills
// places 0 to 126 and place 127 gets the zero. The cut goes by UTF-16 units, so it can fall inside
// a surrogate pair.
void copyTo (Vst::String128 destination, const std::u16string& text)
{
    const auto length = std::min<std::size_t> (text.size(), 127);
    std::copy_n (text.data(), length, destination);
    destination[length] = 0;
}

std::u16string fromString128 (const Vst::String128 text)
{
    std::u16string result;

    // The bound matters when a plug-in fills all 128 places and leaves no terminator.
    for (std::size_t index = 0; index < 128 && text[index] != 0; ++index)
        result += static_cast<char16_t> (text[index]);

    return result;
}

/** An object of the host's with one interface. The host owns it by value: the plug-in may hold and release
    references, but the object lives as long as the host does, which outlives the plug-in's objects. */
template <typename Interface>
class HostObject : public Interface
{
public:
    tresult PLUGIN_API queryInterface (const TUID requested, void** object) override
    {
        if (sameIid (requested, FUnknown_iid) || sameIid (requested, interfaceIid))
        {
            *object = this;
            ++references;
            return kResultOk;
        }

        *object = nullptr;
        return kNoInterface;
    }

    // The count is only reported, and reaching zero deletes nothing. It starts at 1 for the host's
    // own reference, so balanced calls from the plug-in bring it back to 1.
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override { return --references; }

protected:
    explicit HostObject (const TUID answered) : interfaceIid (answered) {}
    virtual ~HostObject() = default;

private:
    // Keeps the pointer and not a copy of the identifier, so a derived class must pass one that
    // outlives the object, as the SDK's constants do.
    const char* interfaceIid;
    std::atomic<uint32> references { 1 };
};

/** A stream of bytes in memory, that reads in the way it is told to. */
class MemoryStream final : public IBStream, public ISizeableStream
{
public:
    MemoryStream (std::vector<std::uint8_t> initialBytes, Vst3Host::Reading readingToUse)
        : bytes (std::move (initialBytes)), reading (readingToUse)
    {}

    virtual ~MemoryStream() = default;

    // Both bases derive from FUnknown, so each answer is cast to the base that was asked for.
    // FUnknown itself is answered through IBStream each time, which keeps the object's identity
    // the same. The size interface is offered only if the reading says so; without it the plug-in
    // has to find the end by reading or seeking.
    tresult PLUGIN_API queryInterface (const TUID requested, void** object) override
    {
        if (sameIid (requested, FUnknown_iid) || sameIid (requested, IBStream_iid))
            *object = static_cast<IBStream*> (this);
        else if (reading.saysItsSize && sameIid (requested, ISizeableStream_iid))
            *object = static_cast<ISizeableStream*> (this);
        else
        {
            *object = nullptr;
            return kNoInterface;
        }

        ++references;
        return kResultOk;
    }

    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override { return --references; }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        if (numBytesRead != nullptr)
            *numBytesRead = 0;

        if (buffer == nullptr || numBytes < 0)
            return kInvalidArgument;

        // A seek may have left the position past the end. The difference is then negative, and the
        // zero turns the read into one of no bytes.
        auto count = std::min<std::int64_t> (numBytes, std::max<std::int64_t> (0, size() - position));

        // Forces short reads. With 10 bytes and 4 per read, a caller that asks for 10 each time
        // gets 4, 4, 2 and then 0, each with kResultOk, so it has to go by the count and not by
        // the result.
        if (reading.bytesPerRead > 0)
            count = std::min<std::int64_t> (count, reading.bytesPerRead);

        if (count > 0)
            std::memcpy (buffer, bytes.data() + position, (std::size_t) count);

        position += count;

        if (numBytesRead != nullptr)
            *numBytesRead = (int32) count;

        return kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytesWritten != nullptr)
            *numBytesWritten = 0;

        if (buffer == nullptr || numBytes < 0)
            return kInvalidArgument;

        // Forces short writes in the same way: of 10 bytes offered with a limit of 4, the first 4
        // are taken, and numBytesWritten says 4 while the result is still kResultOk. The caller
        // must offer the rest again.
        if (bytesPerWrite > 0)
            numBytes = std::min (numBytes, bytesPerWrite);

        const auto end = (std::size_t) position + (std::size_t) numBytes;

        // The stream grows but does not shrink, so a write in the middle keeps the bytes after it.
        // After a seek past the end the gap is filled with zeros: with 5 bytes and position 8, a
        // write of 2 makes the size 10 and leaves bytes 5 to 7 zero.
        if (end > bytes.size())
            bytes.resize (end);

        std::memcpy (bytes.data() + position, buffer, (std::size_t) numBytes);
        position = (std::int64_t) end;

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 offset, int32 mode, int64* result) override
    {
        // An unknown mode gives -1, which the next check refuses together with a target before the
        // start. With 10 bytes, an offset of -3 from the end lands on 7, while -11 is refused and
        // the position stays where it was.
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : mode == kIBSeekEnd ? size() : -1;

        if (base < 0 || base + offset < 0)
            return kInvalidArgument;

        position = base + offset;

        if (result != nullptr)
            *result = position;

        return kResultTrue;
    }

    tresult PLUGIN_API tell (int64* result) override
    {
        if (result == nullptr)
            return kInvalidArgument;

        *result = position;
        return kResultTrue;
    }

    // Reports the claimed size if there is one, which may differ from the bytes that read will
    // deliver. Seeking to the end still goes by the true size.
    tresult PLUGIN_API getStreamSize (int64& result) override
    {
        result = reading.claimedSize.value_or (size());
        return kResultTrue;
    }

    tresult PLUGIN_API setStreamSize (int64) override { return kNotImplemented; }

    const std::vector<std::uint8_t>& getBytes() const { return bytes; }

    /** Bytes taken by a write at most; 0 takes all that is given. */
    int32 bytesPerWrite = 0;

private:
    std::int64_t size() const { return (std::int64_t) bytes.size(); }

    std::vector<std::uint8_t> bytes;
    std::int64_t position = 0;
    Vst3Host::Reading reading;
    std::atomic<uint32> references { 1 };
};

/** One parameter's points within a block. */
class ValueQueue final : public HostObject<Vst::IParamValueQueue>
{
public:
    explicit ValueQueue (Vst::ParamID parameterId) : HostObject (Vst::IParamValueQueue_iid), id (parameterId) {}

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return (int32) points.size(); }

    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= getPointCount())
            return kInvalidArgument;

        sampleOffset = points[(std::size_t) index].first;
        value = points[(std::size_t) index].second;
        return kResultTrue;
    }

    // Points stay in the order in which they are added and nothing sorts them by offset, so the
    // one who adds them must do so in the order of their samples.
    tresult PLUGIN_API addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index) override
    {
        index = getPointCount();
        points.emplace_back (sampleOffset, value);
        return kResultTrue;
    }

private:
    Vst::ParamID id;
    std::vector<std::pair<int32, Vst::ParamValue>> points;
};

/** The changes of a block, in or out. */
class ParameterChanges final : public HostObject<Vst::IParameterChanges>
{
public:
    ParameterChanges() : HostObject (Vst::IParameterChanges_iid) {}

    int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }

    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        // An index out of range gives null and leaves the vector untouched.
        return index >= 0 && index < getParameterCount() ? queues[(std::size_t) index].get() : nullptr;
    }

    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        // One queue for each parameter, found again by its id. Changes for the ids 7, 9 and 7 make
        // two queues: the first holds both points of 7, the second the one of 9.
        for (std::size_t existing = 0; existing < queues.size(); ++existing)
        {
            if (queues[existing]->getParameterId() == id)
            {
                index = (int32) existing;
                return queues[existing].get();
            }
        }

        index = getParameterCount();
        // The queues are held by pointer, so the address given to the plug-in stays valid while
        // the vector grows. It ends with clear, at the start of the next block.
        return queues.emplace_back (std::make_unique<ValueQueue> (id)).get();
    }

    void clear() { queues.clear(); }

private:
    std::vector<std::unique_ptr<ValueQueue>> queues;
};

/** What the host says of itself; it makes no objects for the plug-in. */
class HostApplication final : public HostObject<Vst::IHostApplication>
{
public:
    HostApplication() : HostObject (Vst::IHostApplication_iid) {}

    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        copyTo (name, u"Zibilo's bare host");
        return kResultOk;
    }

    // The object is set to null as well as refused, so a plug-in that looks only at the pointer
    // sees that it got nothing.
    tresult PLUGIN_API createInstance (TUID, TUID, void** object) override
    {
        *object = nullptr;
        return kNotImplemented;
    }
};

/** Takes the controller's edits and restart requests, and keeps the flags of the restarts. */
class ComponentHandler final : public HostObject<Vst::IComponentHandler>
{
public:
    ComponentHandler() : HostObject (Vst::IComponentHandler_iid) {}

    // Edits are accepted and dropped: a value that the controller reports here is not passed on to
    // the processor.
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        // Flags add up over the life of the host, so 4 and then 8 leave 12. The atomic keeps both
        // bits if two threads ask at once.
        restartFlags |= flags;
        return kResultOk;
    }

    std::atomic<int32> restartFlags { 0 };
};
} // namespace

//==============================================================================
struct Vst3Host::Module
{
    explicit Module (const std::string& bundlePath)
    {
        // For "/build/Zibilo.vst3" the name is "Zibilo.vst3" and the library
        // "/build/Zibilo.vst3/Contents/x86_64-linux/Zibilo.so". Without a slash, npos + 1 wraps to
        // 0 and the whole path is the name. The path must not end in a slash, which would leave
        // the name empty.
        const auto name = bundlePath.substr (bundlePath.find_last_of ('/') + 1);
        const auto library = bundlePath + "/Contents/x86_64-linux/" + name.substr (0, name.rfind (".vst3")) + ".so";

        // RTLD_NOW makes an unresolved symbol fail here and not later in the middle of a call.
        // RTLD_LOCAL keeps the plug-in's symbols from being used to resolve those of libraries
        // loaded later.
        handle = dlopen (library.c_str(), RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
            throw std::runtime_error ("cannot load " + library + ": " + dlerror());

        using EntryFunction = bool (*) (void*);
        using FactoryFunction = IPluginFactory*(PLUGIN_API*) ();

        const auto entry = reinterpret_cast<EntryFunction> (dlsym (handle, "ModuleEntry"));
        const auto getFactory = reinterpret_cast<FactoryFunction> (dlsym (handle, "GetPluginFactory"));

        // ModuleExit is looked up already, because exitModule calls what dlsym gives it without a
        // check.
        if (entry == nullptr || getFactory == nullptr || dlsym (handle, "ModuleExit") == nullptr)
        {
            dlclose (handle);
            throw std::runtime_error (library + " lacks ModuleEntry, ModuleExit or GetPluginFactory");
        }

        // A module whose entry failed is closed without ModuleExit, as it was never entered.
        if (! entry (handle))
        {
            dlclose (handle);
            throw std::runtime_error ("ModuleEntry of " + library + " failed");
        }

        factory = getFactory();

        if (factory == nullptr)
        {
            // A constructor that throws gets no destructor call, so the entry that succeeded is
            // undone by hand.
            exitModule();
            throw std::runtime_error ("GetPluginFactory of " + library + " gave no factory");
        }
    }

    ~Module()
    {
        // The factory's code lies in the library, so it must be released before the module is left
        // and closed.
        factory->release();
        exitModule();
    }

    void exitModule()
    {
        using ExitFunction = bool (*)();
        reinterpret_cast<ExitFunction> (dlsym (handle, "ModuleExit"))();
        dlclose (handle);
    }

    /** One module a bundle, shared by every host made from it while any lives. */
    static std::shared_ptr<Module> get (const std::string& bundlePath)
    {
        static std::mutex mutex;
        // Weak pointers let the library unload with its last host, and a later call then loads it
        // afresh. If the constructor throws, the entry stays empty and the next call tries again.
        static std::map<std::string, std::weak_ptr<Module>> loaded;

        // Held while loading too, so that two threads asking for the same bundle do not both run
        // its entry function.
        const std::lock_guard lock (mutex);

        if (auto existing = loaded[bundlePath].lock())
            return existing;

        auto module = std::make_shared<Module> (bundlePath);
        loaded[bundlePath] = module;
        return module;
    }

    void* handle = nullptr;
    IPluginFactory* factory = nullptr;
};

// What the plug-in gets raw pointers to. It has to be there before the plug-in is created and
// remain until the plug-in is gone.
struct Vst3Host::HostObjects
{
    HostApplication application;
    ComponentHandler componentHandler;
    ParameterChanges inputChanges, outputChanges;
};

// One instance of the plug-in, taken through its life in the order the interfaces demand: create,
// initialise, switch on buses, connect. The destructor walks back the other way. The flags record
// which steps were taken.
struct Vst3Host::Plugin
{
    Plugin (IPluginFactory& factory, FUnknown* context, Vst::IComponentHandler* handler)
    {
        component = createFirst (factory, kVstAudioEffectClass, Vst::IComponent_iid);

        if (component == nullptr)
            throw std::runtime_error ("the factory creates no audio effect");

        if (component->initialize (context) != kResultOk)
            throw std::runtime_error ("the component cannot be initialised");

        componentInitialised = true;
        // Asked for only after initialize, as are the controller's class and the buses further
        // down.
        processor = queryPlugin<Vst::IAudioProcessor> (component, Vst::IAudioProcessor_iid);

        if (processor == nullptr)
            throw std::runtime_error ("the component has no IAudioProcessor");

        // A controller of its own class, or else the component is its own.
        if (TUID controllerClass {}; component->getControllerClassId (controllerClass) == kResultTrue)
        {
            void* created = nullptr;

            // A failure here is not an error yet: the controller stays null and the component is
            // asked for the interface below.
            if (factory.createInstance (controllerClass, Vst::IEditController_iid, &created) == kResultOk)
                controller = static_cast<Vst::IEditController*> (created);
        }

        if (controller != nullptr)
        {
            if (controller->initialize (context) != kResultOk)
                throw std::runtime_error ("the controller cannot be initialised");

            // Set only for a controller of its own class. If the component is its own controller,
            // this stays false, so that one object is not initialised twice, connected to itself
            // or terminated twice.
            controllerInitialised = true;
        }
        else
        {
            controller = queryPlugin<Vst::IEditController> (component, Vst::IEditController_iid);
        }

        if (controller == nullptr)
            throw std::runtime_error ("the plug-in has no controller");

        // Hosts switch on the buses that the plug-in wants on, before they activate it.
        for (const auto direction : { Vst::kInput, Vst::kOutput })
        {
            // A bus that is not marked as active by default stays off until activateBus is called
            // for it.
            for (int32 bus = 0; bus < component->getBusCount (Vst::kAudio, direction); ++bus)
            {
                Vst::BusInfo info {};

                if (component->getBusInfo (Vst::kAudio, direction, bus, info) == kResultOk
                    && (info.flags & Vst::BusInfo::kDefaultActive) != 0)
                    component->activateBus (Vst::kAudio, direction, bus, true);
            }
        }

        // From here on the plug-in can ask for restarts, so flags may already be set when the
        // host's constructor returns.
        controller->setComponentHandler (handler);

        // Hosts connect a separate controller to its component, each to the other.
        componentPoint = queryPlugin<Vst::IConnectionPoint> (component, Vst::IConnectionPoint_iid);
        controllerPoint = queryPlugin<Vst::IConnectionPoint> (controller, Vst::IConnectionPoint_iid);

        if (controllerInitialised && componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
            connected = true;
        }
    }

    ~Plugin()
    {
        // Processing has to stop before the component is made inactive, and both before anything
        // is taken apart.
        if (active)
        {
            processor->setProcessing (false);
            component->setActive (false);
        }

        // Undone while both sides are still initialised, so neither keeps a pointer to a peer that
        // has been terminated.
        if (connected)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }

        releasePlugin (componentPoint);
        releasePlugin (controllerPoint);

        // Takes the host's handler away before the controller is terminated, so that it holds no
        // pointer to it afterwards.
        if (controller != nullptr)
            controller->setComponentHandler (nullptr);

        if (controllerInitialised)
            controller->terminate();

        if (componentInitialised)
            component->terminate();

        // The references go last, after terminate. With a combined plug-in these pointers lead to
        // the same object, and each of them still holds a reference of its own.
        releasePlugin (controller);
        releasePlugin (processor);
        releasePlugin (component);
    }

    // Goes through the factory's classes in their order and returns the first of the category that
    // can be created. One that fails is passed over for the next, and null means that none worked.
    // The caller owns the reference.
    template <typename Interface = Vst::IComponent>
    static Interface* createFirst (IPluginFactory& factory, const char* category, const TUID wanted)
    {
        for (int32 index = 0; index < factory.countClasses(); ++index)
        {
            PClassInfo info {};

            if (factory.getClassInfo (index, &info) != kResultOk || std::strcmp (info.category, category) != 0)
                continue;

            void* created = nullptr;

            if (factory.createInstance (info.cid, wanted, &created) == kResultOk)
                return static_cast<Interface*> (created);
        }

        return nullptr;
    }

    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    bool componentInitialised = false, controllerInitialised = false, connected = false, active = false;
    // The last setup that the processor accepted. Until there is one, process passes on a sample
    // rate of 0.
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 0, 0.0 };
};

//==============================================================================
Vst3Host::Vst3Host (const std::string& bundlePath)
    : module (Module::get (bundlePath)), hostObjects (std::make_unique<HostObjects>())
{
    // Comes last because it needs the factory of the loaded module and the addresses of the host's
    // objects.
    plugin = std::make_unique<Plugin> (*module->factory, &hostObjects->application, &hostObjects->componentHandler);
}

// Defaulted here, where the nested types are complete and can be destroyed.
Vst3Host::~Vst3Host() = default;

// Reaches the component alone; the controller learns of the same state through setComponentState.
// The stream lives on the stack, so the plug-in must have finished with it when the call returns.
Vst3Host::Result Vst3Host::setState (const std::vector<std::uint8_t>& bytes, Reading reading)
{
    MemoryStream stream (bytes, reading);
    return plugin->component->setState (&stream);
}

std::optional<std::vector<std::uint8_t>> Vst3Host::getState (std::int32_t bytesPerWrite)
{
    MemoryStream stream ({}, {});
    stream.bytesPerWrite = bytesPerWrite;

    // On a failure the bytes written so far are dropped, so a caller does not mistake half a state
    // for a whole one.
    if (plugin->component->getState (&stream) != kResultOk)
        return std::nullopt;

    return stream.getBytes();
}

Vst3Host::Result Vst3Host::setupProcessing (double sampleRate, std::int32_t maxSamplesPerBlock,
                                            std::int32_t processMode)
{
    Vst::ProcessSetup setup { processMode, Vst::kSample32, maxSamplesPerBlock, sampleRate };
    const auto result = plugin->processor->setupProcessing (setup);

    // A refused setup leaves the earlier one in place, so process goes on describing what the
    // processor last agreed to.
    if (result == kResultOk)
        plugin->setup = setup;

    return result;
}

// Taken by value because the interface wants pointers to arrays that are not const. The result is
// the plug-in's answer, and getChannelsPerBus tells which arrangement it really has.
Vst3Host::Result Vst3Host::setBusArrangements (std::vector<Vst::SpeakerArrangement> inputs,
                                               std::vector<Vst::SpeakerArrangement> outputs)
{
    return plugin->processor->setBusArrangements (inputs.data(), (int32) inputs.size(), outputs.data(),
                                                  (int32) outputs.size());
}

// Changes only the switch of the bus. The process method goes through the audio buses without
// asking which are on.
Vst3Host::Result Vst3Host::activateBus (bool input, std::int32_t index, bool active)
{
    return plugin->component->activateBus (Vst::kAudio, input ? Vst::kInput : Vst::kOutput, index, active);
}

Vst3Host::Result Vst3Host::setActive (bool active)
{
    const auto result = plugin->component->setActive (active);
    // Follows the request and not the result, so the destructor deactivates the component even if
    // it answered the activation with an error.
    plugin->active = active;
    return result;
}

Vst3Host::Result Vst3Host::setProcessing (bool processing)
{
    return plugin->processor->setProcessing (processing);
}

std::uint32_t Vst3Host::getLatencySamples()
{
    return plugin->processor->getLatencySamples();
}

std::vector<int> Vst3Host::getChannelsPerBus (bool inputs)
{
    const auto direction = inputs ? Vst::kInput : Vst::kOutput;
    std::vector<int> channels;

    for (int32 bus = 0; bus < plugin->component->getBusCount (Vst::kAudio, direction); ++bus)
    {
        Vst::SpeakerArrangement arrangement = 0;

        // A bus that gives no arrangement counts as 0 channels but keeps its place, so the index
        // in the list remains the number of the bus.
        if (plugin->processor->getBusArrangement (direction, bus, arrangement) != kResultOk)
            arrangement = 0;

        // An arrangement has one bit for each speaker: stereo is 3, two bits, and so two channels.
        channels.push_back (Vst::SpeakerArr::getChannelCount (arrangement));
    }

    return channels;
}

// Runs one block. Channels lie flat across the buses: with a stereo and a mono input bus and a
// stereo output bus, input[2] is the mono one, numBuses is 2 and 1, and of the 5 channels the last
// 2 become the output. Missing input channels are silent, short ones are padded with zeros and
// long ones are cut.
Vst3Host::Result Vst3Host::process (std::int32_t numSamples, const std::vector<std::vector<float>>& input,
                                    std::vector<std::vector<float>>& output, const std::vector<Change>& changes,
                                    bool playing)
{
    // A negative count gets buffers as for 0, but is passed on as it is, so that the plug-in's own
    // handling of it can be seen.
    const auto bufferLength = (std::size_t) std::max (numSamples, 0);

    // Every channel of every bus, inputs first, each a buffer of the block's length; a block of no samples still
    // points at memory, as a host's buffers do.
    std::vector<std::vector<float>> channels;
    std::vector<std::vector<float*>> pointers;
    std::vector<Vst::AudioBusBuffers> buses;
    std::size_t numInputChannels = 0;
    int32 numBuses[2] {};

    for (const auto inputs : { true, false })
    {
        for (const auto numChannels : getChannelsPerBus (inputs))
        {
            ++numBuses[inputs ? 0 : 1];
            auto& busPointers = pointers.emplace_back();

            for (int channel = 0; channel < numChannels; ++channel)
            {
                // Growing the outer vector moves the inner ones, which keep their memory, so the
                // sample pointers taken below stay valid.
                auto& samples = channels.emplace_back (std::max<std::size_t> (bufferLength, 1), 0.0f);

                if (inputs && numInputChannels < input.size())
                    std::copy_n (input[numInputChannels].begin(),
                                 std::min (input[numInputChannels].size(), bufferLength), samples.begin());

                // Counts the channels of the plug-in's input buses and not those the caller gave,
                // since this number later marks where the outputs begin.
                numInputChannels += inputs ? 1 : 0;
                busPointers.push_back (samples.data());
            }
        }
    }

    // A second pass, because a list of pointers may move its memory while it is still being
    // filled.
    for (auto& busPointers : pointers)
    {
        auto& bus = buses.emplace_back();
        bus.numChannels = (int32) busPointers.size();
        bus.channelBuffers32 = busPointers.data();
    }

    auto& inputChanges = hostObjects->inputChanges;
    auto& outputChanges = hostObjects->outputChanges;
    // Both sets are reused from block to block, so what the last block left must go first or it
    // would be applied again.
    inputChanges.clear();
    outputChanges.clear();

    for (const auto& change : changes)
    {
        int32 index = 0;
        // The index is needed only by the interface: it takes the queue's number, then the
        // point's, and neither is used.
        inputChanges.addParameterData (change.id, index)->addPoint (change.sampleOffset, change.normalisedValue, index);
    }

    Vst::ProcessContext context {};
    // No flag says that tempo, bar or metre are valid, so the plug-in is told nothing of them. The
    // position also stays 0 in every block, even when playing.
    context.state = playing ? Vst::ProcessContext::kPlaying : 0;
    context.sampleRate = plugin->setup.sampleRate;

    Vst::ProcessData data;
    data.processMode = plugin->setup.processMode;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = numSamples;
    data.numInputs = numBuses[0];
    data.numOutputs = numBuses[1];
    data.inputs = buses.data();
    // The buses lie in one array with the inputs first, so the outputs begin after as many entries
    // as there are input buses.
    data.outputs = buses.data() + numBuses[0];
    data.inputParameterChanges = &inputChanges;
    data.outputParameterChanges = &outputChanges;
    data.processContext = &context;

    const auto result = plugin->processor->process (data);

    // The output is replaced whatever the result was, so check the result before trusting the
    // samples.
    output.assign (channels.begin() + (std::ptrdiff_t) numInputChannels, channels.end());

    // Takes off the one spare sample that a block of no samples was given; at other lengths
    // nothing changes.
    for (auto& channel : output)
        channel.resize (bufferLength);

    return result;
}

// Tells the controller the component's state, so that its parameters can follow. It does not touch
// the component.
Vst3Host::Result Vst3Host::setComponentState (const std::vector<std::uint8_t>& bytes, Reading reading)
{
    MemoryStream stream (bytes, reading);
    return plugin->controller->setComponentState (&stream);
}

std::vector<Vst3Host::Parameter> Vst3Host::getParameters()
{
    std::vector<Parameter> parameters;

    for (int32 index = 0; index < plugin->controller->getParameterCount(); ++index)
    {
        Vst::ParameterInfo info {};

        // A parameter without information is left out, so a place in this list can differ from the
        // controller's index. Use the id to address one.
        if (plugin->controller->getParameterInfo (index, info) == kResultOk)
            parameters.push_back (
                { info.id, fromString128 (info.title), info.stepCount, info.defaultNormalizedValue, info.flags });
    }

    return parameters;
}

// Sets the controller's value only. For the processor to hear of it, the same value must go into
// the changes of a block.
Vst3Host::Result Vst3Host::setParamNormalized (Vst::ParamID id, double normalisedValue)
{
    return plugin->controller->setParamNormalized (id, normalisedValue);
}

double Vst3Host::getParamNormalized (Vst::ParamID id)
{
    return plugin->controller->getParamNormalized (id);
}

std::optional<std::u16string> Vst3Host::getParamStringByValue (Vst::ParamID id, double normalisedValue)
{
    Vst::String128 text {};

    if (plugin->controller->getParamStringByValue (id, normalisedValue, text) != kResultOk)
        return std::nullopt;

    return fromString128 (text);
}

std::optional<double> Vst3Host::getParamValueByString (Vst::ParamID id, const std::u16string& text)
{
    Vst::String128 ended {};
    // The interface wants a writable, terminated buffer, hence the copy. Text beyond 127 units is
    // cut before the plug-in parses it.
    copyTo (ended, text);
    Vst::ParamValue value = 0.0;

    if (plugin->controller->getParamValueByString (id, ended, value) != kResultOk)
        return std::nullopt;

    return value;
}

double Vst3Host::normalizedParamToPlain (Vst::ParamID id, double normalisedValue)
{
    return plugin->controller->normalizedParamToPlain (id, normalisedValue);
}

double Vst3Host::plainParamToNormalized (Vst::ParamID id, double plainValue)
{
    return plugin->controller->plainParamToNormalized (id, plainValue);
}

// Everything asked for since the host was made. Reading does not clear it, so a second request for
// the same flag cannot be told from the first.
std::int32_t Vst3Host::getRestartFlags() const
{
    return hostObjects->componentHandler.restartFlags;
}

std::string Vst3Host::toUtf8 (const std::u16string& text)
{
    std::string result;

    for (std::size_t index = 0; index < text.size(); ++index)
    {
        char32_t code = text[index];

        // Joins a surrogate pair and steps over its second half: d83d de00 gives 10000 + (3d <<
        // 10) + 200 = 1f600 in hex. The length is checked first, so a high half at the very end is
        // not joined.
        if (code >= 0xd800 && code < 0xdc00 && index + 1 < text.size() && text[index + 1] >= 0xdc00
            && text[index + 1] < 0xe000)
            code = 0x10000 + ((code - 0xd800) << 10) + (char32_t) (text[++index] - 0xdc00);
        else if (code >= 0xd800 && code < 0xe000)
            code = 0xfffd;

        // The first byte tells the length and each later one carries six bits: e9 becomes c3 a9,
        // 20ac becomes e2 82 ac, and 1f600 becomes f0 9f 98 80.
        if (code < 0x80)
            result += (char) code;
        else if (code < 0x800)
            result += { (char) (0xc0 | (code >> 6)), (char) (0x80 | (code & 0x3f)) };
        else if (code < 0x10000)
            result +=
                { (char) (0xe0 | (code >> 12)), (char) (0x80 | ((code >> 6) & 0x3f)), (char) (0x80 | (code & 0x3f)) };
        else
            result += { (char) (0xf0 | (code >> 18)), (char) (0x80 | ((code >> 12) & 0x3f)),
                        (char) (0x80 | ((code >> 6) & 0x3f)), (char) (0x80 | (code & 0x3f)) };
    }

    return result;
}
