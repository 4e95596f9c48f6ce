#pragma once

// What the fuzz targets that drive the built VST3 share: the bundle, kept loaded, a signal to process, and the checks
// that make a finding of what a host would suffer.

#include "support/Vst3Host.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace Vst3Fuzzing
{
/** The bundle stays loaded for the whole run: loading it again for each input would take longer than the input, and
    libFuzzer counts the coverage of a library that was loaded before the first input.

    Before it loads, the plug-in is given no display (its message thread would otherwise connect to whatever X server
    answers at :0) and an empty home folder of its own, so that no settings of the user's reach it. */
inline const std::string& bundle()
{
    static const struct Surroundings
    {
        Surroundings()
        {
            if (mkdtemp (home.data()) == nullptr)
                std::abort();

            setenv ("HOME", home.c_str(), 1);
            setenv ("DISPLAY", "none", 1);
        }

        ~Surroundings() { std::filesystem::remove_all (home); }

        std::string home = std::filesystem::temp_directory_path() / "zibilo-fuzz-home-XXXXXX";
    } surroundings;

    static const std::string path = ZIBILO_VST3_BUNDLE;
    static const Vst3Host keptLoaded (path);
    return path;
}

/** The state of an instance that nothing has been asked of yet. */
inline const std::vector<std::uint8_t>& defaultState()
{
    static const auto state = []
    {
        Vst3Host fresh (bundle());
        return fresh.getState().value();
    }();

    return state;
}

/** Brings an instance back to where a new one stands, as far as a host can see: inactive, stereo buses switched on,
    set up for 48 kHz in blocks of 512, and the default state in the component and the controller. */
inline void startOver (Vst3Host& host)
{
    using namespace Steinberg::Vst;

    host.setProcessing (false);
    host.setActive (false);
    host.setBusArrangements ({ SpeakerArr::kStereo }, { SpeakerArr::kStereo });
    host.activateBus (true, 0, true);
    host.activateBus (false, 0, true);
    host.setupProcessing (48000.0, 512);
    host.setState (defaultState());
    host.setComponentState (defaultState());
}

/** An instance that the inputs take in turn, each from where startOver() leaves it, as a host takes one instance
    through project after project. Making an instance takes longer than most inputs take, so each would otherwise spend
    most of its time in that. What the host cannot reset, the processor's memory of its last blocks, carries over from
    one input to the next: a finding that does not come again from its input alone comes from the inputs before it,
    which libFuzzer's log lists. */
inline Vst3Host& reusedHost (int which = 0)
{
    static Vst3Host hosts[] { Vst3Host (bundle()), Vst3Host (bundle()) };
    return hosts[which];
}

/** A finding stops the process, as a crash does, so that libFuzzer keeps the input. */
[[noreturn]] inline void finding (const char* what)
{
    std::fprintf (stderr, "finding: %s\n", what);
    __builtin_trap();
}

/** Loud noise, the same for every input, so that every stage of the chain has work to do. */
inline std::vector<std::vector<float>> noise (std::size_t numChannels, std::size_t numSamples)
{
    std::vector<std::vector<float>> channels (numChannels, std::vector<float> (numSamples));
    std::uint32_t state = 0x2545f491;

    for (auto& channel : channels)
    {
        for (auto& sample : channel)
        {
            state = state * 1664525u + 1013904223u;
            sample = (float) ((double) state / 4294967296.0 * 1.8 - 0.9);
        }
    }

    return channels;
}

/** Processes a block and makes a finding of output that is not a number or is infinite. */
inline void processChecked (Vst3Host& host, std::int32_t numSamples, const std::vector<Vst3Host::Change>& changes = {},
                            bool playing = true)
{
    std::vector<std::vector<float>> output;
    host.process (numSamples, noise (2, (std::size_t) std::max (numSamples, 0)), output, changes, playing);

    for (const auto& channel : output)
        for (const auto sample : channel)
            if (! std::isfinite (sample))
                finding ("output that is not finite");
}

/** JUCE's wrapper closes the state with a trailer of its own: eight zero bytes, its data, their size in eight bytes
    and this text. */
constexpr char trailerMagic[] = "JUCEPrivateData";
constexpr std::size_t trailerMagicLength = sizeof (trailerMagic) - 1;

/** The plug-in's own bytes of a state that the wrapper wrote, without the trailer. */
inline std::vector<std::uint8_t> withoutTrailer (const std::vector<std::uint8_t>& state)
{
    const auto fixedLength = trailerMagicLength + 2 * sizeof (std::uint64_t);

    if (state.size() < fixedLength)
        return state;

    std::uint64_t dataLength = 0;
    std::memcpy (&dataLength, state.data() + state.size() - trailerMagicLength - sizeof dataLength, sizeof dataLength);

    if (dataLength > state.size() - fixedLength)
        return state;

    return { state.begin(), state.end() - (std::ptrdiff_t) (fixedLength + dataLength) };
}

/** A trailer around these bytes, its size told truly. */
inline std::vector<std::uint8_t> withTrailer (std::vector<std::uint8_t> state, const std::uint8_t* data,
                                              std::size_t size)
{
    const auto append = [&state] (const void* bytes, std::size_t length)
    {
        const auto* first = static_cast<const std::uint8_t*> (bytes);
        state.insert (state.end(), first, first + length);
    };

    const std::uint64_t zero = 0, length = size;
    append (&zero, sizeof zero);
    append (data, size);
    append (&length, sizeof length);
    append (trailerMagic, trailerMagicLength);
    return state;
}
} // namespace Vst3Fuzzing
