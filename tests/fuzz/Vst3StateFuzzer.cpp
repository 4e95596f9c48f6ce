// Hands the built VST3 any bytes as a state, through its entry point as a host restores a project: as they come,
// after the plug-in's own bytes of a real state (so that a trailer the input makes up follows a real header), and as
// the data of a trailer whose size is told truly. Then, as a host goes on: the state that the plug-in gives back must
// be one that it takes again, the controller is told it, and a block is processed, whose output must be finite.

#include "FuzzTarget.h"
#include "Vst3Fuzzing.h"

namespace
{
constexpr auto sampleRateHz = 48000.0;
constexpr std::int32_t blockLength = 64;

const std::vector<std::uint8_t>& todaysPluginBytes()
{
    static const auto bytes = []
    {
        Vst3Host host (Vst3Fuzzing::bundle());
        return Vst3Fuzzing::withoutTrailer (host.getState().value());
    }();

    return bytes;
}

bool accepted (Vst3Host::Result result)
{
    return result == Steinberg::kResultOk;
}

/** The instance, active, takes the three forms in turn, as a host restores one project after another. */
void restoreAndGoOn (Vst3Host& host, const std::vector<std::uint8_t>& bytes)
{
    std::ignore = host.setState (bytes);

    const auto state = host.getState();

    if (! state)
        Vst3Fuzzing::finding ("getState refuses after a restore");

    if (! accepted (host.setState (*state)))
        Vst3Fuzzing::finding ("setState refuses the state that getState gave");

    host.setComponentState (*state);
    Vst3Fuzzing::processChecked (host, blockLength);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    std::ignore = Vst3Fuzzing::bundle();
    std::ignore = todaysPluginBytes();

    auto& host = Vst3Fuzzing::reusedHost();
    host.setupProcessing (sampleRateHz, blockLength);
    host.setActive (true);
    host.setProcessing (true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Each input's first restore sets every value, or leaves those of the last state taken.
    auto& host = Vst3Fuzzing::reusedHost();

    const std::vector<std::uint8_t> input (data, data + size);
    restoreAndGoOn (host, input);

    auto afterRealBytes = todaysPluginBytes();
    afterRealBytes.insert (afterRealBytes.end(), input.begin(), input.end());
    restoreAndGoOn (host, afterRealBytes);

    restoreAndGoOn (host, Vst3Fuzzing::withTrailer (todaysPluginBytes(), data, size));
    return 0;
}
