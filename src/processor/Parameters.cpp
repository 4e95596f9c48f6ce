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

// A shown value lies in the parameter's range, where the int cannot overflow: the parameter holds back one that is not
// a number before it asks for a text.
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

/** JUCE's reading of a switch: on, yes or true, off, no or false, or else a whole number that is not 0. JUCE adds the
    digits up in an int, which "-2147483648" overflows; here a digit other than 0 is enough.
*/
bool readSwitch (const juce::String& text)
{
    const auto lowerCase = text.toLowerCase();

    for (const auto* word : { "on", "yes", "true" })
        if (lowerCase == TRANS (word))
            return true;

    for (const auto* word : { "off", "no", "false" })
        if (lowerCase == TRANS (word))
            return false;

    auto character = text.getCharPointer().findEndOfWhitespace();

    if (*character == '-')
        ++character;

    for (; *character >= '0' && *character <= '9'; ++character)
        if (*character != '0')
            return true;

    return false;
}

//======================================================================================================================
/** One of JUCE's parameters, which takes any value that a host sends: JUCE's own classes keep a value that is not a
    number as it comes, pass it on to the chain and into saved states, and cast it to an int for a text. Here such a
    value changes nothing and shows as the value kept, and one outside 0..1 is limited to it. Listeners still hear of
    the value as it was sent (setValueNotifyingHost passes it on itself), so ours read the parameter instead. JUCE
    makes its classes' setValue private, so this holds the parameter rather than derives from it, and hands all else
    on to it. Any thread, as JUCE's own.
*/
template <typename Kind>
class GuardedParameter final : public juce::RangedAudioParameter
{
public:
    explicit GuardedParameter (std::unique_ptr<Kind> parameter)
        : RangedAudioParameter ({ parameter->paramID, parameter->getVersionHint() }, parameter->name,
                                juce::AudioProcessorParameterWithIDAttributes()
                                    .withLabel (parameter->label)
                                    .withCategory (parameter->category)),
          held (std::move (parameter))
    {}

    float getValue() const override { return wrapped().getValue(); }

    void setValue (float normalised) override
    {
        if (std::isfinite (normalised))
            wrapped().setValue (std::clamp (normalised, 0.0f, 1.0f));
    }

    float getDefaultValue() const override { return wrapped().getDefaultValue(); }
    int getNumSteps() const override { return wrapped().getNumSteps(); }
    bool isDiscrete() const override { return wrapped().isDiscrete(); }
    bool isBoolean() const override { return wrapped().isBoolean(); }

    /** The text of the value that setValue() would leave. */
    juce::String getText (float normalised, int maximumLength) const override
    {
        return wrapped().getText (std::isfinite (normalised) ? std::clamp (normalised, 0.0f, 1.0f) : getValue(),
                                  maximumLength);
    }

    float getValueForText (const juce::String& text) const override { return wrapped().getValueForText (text); }
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return held->getNormalisableRange(); }

private:
    /** Its overrides are private in Kind, and public in the class they override. */
    const juce::AudioProcessorParameter& wrapped() const { return *held; }
    juce::AudioProcessorParameter& wrapped() { return *held; }

    std::unique_ptr<Kind> held;
};

using ParameterPtr = std::unique_ptr<juce::RangedAudioParameter>;
using Range = juce::NormalisableRange<float>;

constexpr auto versionHint = 1;

template <typename Kind>
ParameterPtr guard (std::unique_ptr<Kind> parameter)
{
    return std::make_unique<GuardedParameter<Kind>> (std::move (parameter));
}

/** Reads a typed number as the format does, limited to the range. Text that does not begin with a number reads as 0,
    and one that JUCE's own reader would take as not a number or overflow in does too.
*/
std::function<float (const juce::String&)> typedValue (Range range, std::function<float (float)> read)
{
    return [read = std::move (read), range] (const juce::String& text)
    {
        const auto typed = (float) NumberText::read (text);
        return range.snapToLegalValue (read (std::isnan (typed) ? 0.0f : typed));
    };
}

ParameterPtr number (const char* id, const char* name, Range range, float initial, const char* label, TextFormat format)
{
    const auto toText = [show = format.show] (float value, int) { return show (value); };

    const auto attributes = juce::AudioParameterFloatAttributes()
                                .withLabel (label)
                                .withStringFromValueFunction (toText)
                                .withValueFromStringFunction (typedValue (range, format.read));

    return guard (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID (id, versionHint), name, range,
                                                               initial, attributes));
}

/** Shown as JUCE shows a float. */
ParameterPtr outputMeter (const char* id, const char* name, Range range, float initial, const char* label)
{
    const auto attributes = juce::AudioParameterFloatAttributes()
                                .withLabel (label)
                                .withCategory (juce::AudioProcessorParameter::outputMeter)
                                .withValueFromStringFunction (typedValue (range, plain.read));

    return guard (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID (id, versionHint), name, range,
                                                               initial, attributes));
}

/** Shown as JUCE shows a switch. */
ParameterPtr toggle (const char* id, const char* name)
{
    const auto attributes = juce::AudioParameterBoolAttributes().withValueFromStringFunction (readSwitch);
    return guard (
        std::make_unique<juce::AudioParameterBool> (juce::ParameterID (id, versionHint), name, false, attributes));
}

ParameterPtr choice (const char* id, const char* name, const juce::StringArray& choices)
{
    return guard (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID (id, versionHint), name, choices, 0));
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
