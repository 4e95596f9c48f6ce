#include "processor/Parameters.h"

#include "dsp/Laws.h"
#include "processor/NumberText.h"

namespace
{
/** How a plain value is shown and how a typed number is read. The parameter limits what is read to its range. */
struct TextFormat
{
    std::function<juce::String (float value)> show;
    std::function<float (float typed)> read;
};

juce::String oneDecimal (float value)
{
    return { (double) value, 1 };
}

const TextFormat plain { oneDecimal, [] (float typed) { return typed; } };
const TextFormat alwaysNegative { oneDecimal, [] (float typed) { return -std::abs (typed); } };
const TextFormat wholeNumber { [] (float value) { return juce::String ((int) std::floor (value + 0.5f)); },
                               plain.read };

TextFormat kilohertz (FrequencyLaw law)
{
    constexpr auto hzPerKHz = 1000.0f;

    // No scale reaches below 1000 Hz, so a smaller number is meant in kHz.
    return { [law] (float value) { return oneDecimal (law.toHz (value) / hzPerKHz); }, [law] (float typed)
             { return typed <= 0.0f ? 0.0f : law.toNormalised (typed < hzPerKHz ? typed * hzPerKHz : typed); } };
}

TextFormat milliseconds (TimeLaw law)
{
    return { [law] (float value) { return oneDecimal (law.toMs (value)); },
             [law] (float typed) { return law.toNormalised (typed); } };
}

//======================================================================================================================
using ParameterPtr = std::unique_ptr<juce::RangedAudioParameter>;
using Range = juce::NormalisableRange<float>;

constexpr auto versionHint = 1;

ParameterPtr number (const char* id, const char* name, Range range, float initial, const char* label, TextFormat format)
{
    const auto toText = [show = format.show] (float value, int) { return show (value); };

    const auto fromText = [read = format.read, range] (const juce::String& text)
    {
        const auto typed = (float) NumberText::read (text);
        return range.snapToLegalValue (read (std::isnan (typed) ? 0.0f : typed));
    };

    const auto attributes = juce::AudioParameterFloatAttributes()
                                .withLabel (label)
                                .withStringFromValueFunction (toText)
                                .withValueFromStringFunction (fromText);

    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID (id, versionHint), name, range, initial,
                                                        attributes);
}

ParameterPtr outputMeter (const char* id, const char* name, Range range, float initial, const char* label)
{
    const auto attributes = juce::AudioParameterFloatAttributes().withLabel (label).withCategory (
        juce::AudioProcessorParameter::outputMeter);

    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID (id, versionHint), name, range, initial,
                                                        attributes);
}

ParameterPtr toggle (const char* id, const char* name)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID (id, versionHint), name, false);
}

ParameterPtr choice (const char* id, const char* name, const juce::StringArray& choices)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID (id, versionHint), name, choices, 0);
}
} // namespace

std::array<ParameterPtr, Slot::count> createParameters()
{
    const juce::StringArray qualityChoices { "1X", "2X", "4x", "8x", "16x" };
    const juce::StringArray auditionChoices { "Off", "Difference", "Filter" };

    // Hosts store automation under the IDs, and saved states store values under the names: neither ever changes.
    // clang-format off
    return {
        number      ("thresh",     "Processing",   { -60, 0 },  -20,         " dB", alwaysNegative),
        number      ("knee",       "Knee",         { -20, 0 },  -10,         " dB", alwaysNegative),
        number      ("ratio",      "Intensity",    { 1, 10 },   5,           ":1",  plain),
        toggle      ("bypass",     "Bypass"),
        number      ("freqLo",     "Frequency Lo", { 0, 1 },    0.53724349f, "kHz", kilohertz (bandEdgeLaw)), // 5 kHz
        number      ("freqHi",     "Frequency Hi", { 0, 1 },    0.76862192f, "kHz", kilohertz (bandEdgeLaw)), // 10 kHz
        number      ("output",     "Output",       { -10, 20 }, 0,           " dB", plain),
        number      ("stereolink", "Stereo Link",  { 0, 100 },  100,         "%",   plain),
        toggle      ("msencode",   "Stereo Mode"),
        choice      ("oversample", "Quality",      qualityChoices),
        choice      ("audition",   "Audition",     auditionChoices),
        number      ("hicut",      "Hicut",        { 0, 1 },    1,           "kHz", kilohertz (hicutLaw)),    // 20 kHz
        number      ("saturation", "Saturation",   { 0, 100 },  0,           "%",   wholeNumber),
        number      ("mix",        "Mix",          { 0, 100 },  100,         "%",   wholeNumber),
        number      ("atk",        "Attack",       { 0, 1 },    0.14735943f, "ms",  milliseconds (attackLaw)),  // 2 ms
        number      ("rel",        "Release",      { 0, 1 },    0.1510483f,  "ms",  milliseconds (releaseLaw)), // 5 ms
        toggle      ("lookahead",  "Lookahead"),
        outputMeter ("meter",      "Meter",        { -90, 0 },  0,           " dB"),
        toggle      ("filterSat",  "Filter Saturation")
    };
    // clang-format on
}

int getChoiceIndex (const juce::AudioProcessorParameter& parameter)
{
    return juce::roundToInt (parameter.getValue() * (float) (parameter.getNumSteps() - 1));
}

void setWithGesture (juce::AudioProcessorParameter& parameter, float normalised)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}
