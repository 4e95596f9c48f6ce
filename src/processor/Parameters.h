#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

/** The parameters in the host's order, named by their IDs. A slot indexes the parameter list, the smoothers and the
    undo history's snapshots.
*/
namespace Slot
{
enum Index : std::size_t
{
    thresh,
    knee,
    ratio,
    bypass,
    freqLo,
    freqHi,
    output,
    stereolink,
    msencode,
    oversample,
    audition,
    hicut,
    saturation,
    mix,
    atk,
    rel,
    lookahead,
    meter,
    filterSat
};

inline constexpr std::size_t count = filterSat + 1;
} // namespace Slot

/** The choices of Slot::audition. */
enum class AuditionMode
{
    off,
    difference,
    filter
};

/** Every parameter's normalised value, in slot order. */
using ParameterValues = std::array<float, Slot::count>;

/** The parameters in slot order, at their defaults. */
std::array<std::unique_ptr<juce::RangedAudioParameter>, Slot::count> createParameters();

/** The index of a choice parameter's current choice. */
int getChoiceIndex (const juce::AudioProcessorParameter&);

/** Sets a normalised value as one whole edit, which a host that records automation will write down. */
void setWithGesture (juce::AudioProcessorParameter&, float normalised);
