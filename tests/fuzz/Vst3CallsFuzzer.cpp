// Drives the built VST3 through its entry point with a sequence of host calls that the input chooses, each with values
// that the interfaces allow a host to pass, sensible or not: set-ups with any rate and maximum block, activation,
// blocks of any length with parameter changes in their queue, values set, read and converted to and from text,
// states through streams that read or write short or lie about their size, bus arrangements and buses switched on and
// off. After each block, output that is not finite is a finding; so is a state that the plug-in gives and then
// refuses, or reads back otherwise.
//
// The input is read from the front: a byte chooses each call, and the bytes after it its values, most of them as an
// index into a table of the values that matter, so that seeds can be written by hand.

#include "FuzzTarget.h"
#include "Vst3Fuzzing.h"

#include <array>
#include <limits>

#include <pluginterfaces/vst/vstspeaker.h>

namespace
{
constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<double>::infinity();

/** Takes the input's bytes from the front; past the end, every byte is zero. */
class Bytes
{
public:
    Bytes (const std::uint8_t* dataToRead, std::size_t sizeToRead) : data (dataToRead), size (sizeToRead) {}

    bool empty() const { return position >= size; }

    template <typename Value>
    Value take()
    {
        Value value {};
        const auto count = std::min (sizeof value, size - std::min (position, size));

        if (count > 0)
            std::memcpy (&value, data + position, count);

        position += sizeof value;
        return value;
    }

    /** One of the table's values, or, for the index past its end, any value of the type. */
    template <typename Value, std::size_t count>
    Value choose (const std::array<Value, count>& table)
    {
        const auto index = take<std::uint8_t>() % (count + 1);
        return index < count ? table[index] : take<Value>();
    }

private:
    const std::uint8_t* data;
    std::size_t size, position = 0;
};

constexpr std::array sampleRatesHz { 48000.0,  44100.0, 96000.0,  192000.0,  8000.0,  1.0,     0.0,
                                     -48000.0, nan,     infinity, -infinity, 1.0e300, 4.9e-324 };
constexpr std::array maxBlockLengths { 512,
                                       1024,
                                       64,
                                       1,
                                       0,
                                       -1,
                                       -512,
                                       65536,
                                       std::numeric_limits<std::int32_t>::max(),
                                       std::numeric_limits<std::int32_t>::min() };
constexpr std::array<std::int32_t, 11> blockLengths { 512, 256, 1, 0, -1, 1024, 4096, 65536, 513, 32, -65536 };
constexpr std::array normalisedValues { 0.0, 0.5, 1.0, nan, infinity, -infinity, -1.0, 2.0, 1.0e-300, 0.999999 };
constexpr std::array plainValues { 0.0, -60.0, 20.0, 1000.0, 20000.0, nan, infinity, -infinity, -1.0e9, 1.0e9 };

constexpr std::array<const char16_t*, 20> texts { u"",       u"nan", u"inf",   u"-inf", u"1e999",
                                                  u"-1e999", u"-0",  u"0x10",  u"Off",  u"On",
                                                  u"4x",     u"16x", u"100",   u"-60",  u"-30 dB",
                                                  u"1e-400", u"  5", u"5 kHz", u"½",    u"2147483648" };

constexpr std::array<Steinberg::Vst::SpeakerArrangement, 6> arrangements {
    Steinberg::Vst::SpeakerArr::kStereo,         Steinberg::Vst::SpeakerArr::kMono,
    Steinberg::Vst::SpeakerArr::kEmpty,          Steinberg::Vst::SpeakerArr::k51,
    Steinberg::Vst::SpeakerArr::k71CineFullRear, ~0ull
};

constexpr std::array<std::int32_t, 7> bytesPerCall { 0, 1, 7, 64, 4096, 15, 100000 };

enum class Call : std::uint8_t
{
    setupProcessing,
    setActive,
    setProcessing,
    process,
    setParamNormalized,
    textOfValue,
    valueOfText,
    plainAndNormalised,
    setState,
    setComponentState,
    setBusArrangements,
    getLatencySamples,
    activateBus,
    getStateInPieces,
    numCalls
};

/** The calls that a host makes of one instance of the plug-in. */
class CallSequence
{
public:
    CallSequence (Bytes& bytesToRead, Vst3Host& hostToCall)
        : bytes (bytesToRead), host (hostToCall), parameters (host.getParameters())
    {}

    void makeCalls()
    {
        while (! bytes.empty())
        {
            switch ((Call) (bytes.take<std::uint8_t>() % (std::uint8_t) Call::numCalls))
            {
                case Call::setupProcessing: setupProcessing(); break;
                case Call::setActive: host.setActive (bytes.take<std::uint8_t>() % 2 == 1); break;
                case Call::setProcessing: host.setProcessing (bytes.take<std::uint8_t>() % 2 == 1); break;
                case Call::process: process(); break;
                case Call::setParamNormalized: host.setParamNormalized (parameter(), normalisedValue()); break;
                case Call::textOfValue: textOfValue(); break;
                case Call::valueOfText: valueOfText(); break;
                case Call::plainAndNormalised: plainAndNormalised(); break;
                case Call::setState: restore (false); break;
                case Call::setComponentState: restore (true); break;
                case Call::setBusArrangements: setBusArrangements(); break;
                case Call::getLatencySamples: std::ignore = host.getLatencySamples(); break;
                case Call::activateBus: activateBus(); break;
                case Call::getStateInPieces: getStateInPieces(); break;
                case Call::numCalls: break;
            }
        }
    }

private:
    Steinberg::Vst::ParamID parameter()
    {
        return parameters.empty() ? 0 : parameters[bytes.take<std::uint8_t>() % parameters.size()].id;
    }

    double normalisedValue() { return bytes.choose (normalisedValues); }

    void setupProcessing()
    {
        const auto rateHz = bytes.choose (sampleRatesHz);
        const auto maxBlockLength = bytes.choose (maxBlockLengths);
        const auto offline = bytes.take<std::uint8_t>() % 2 == 1;
        host.setupProcessing (rateHz, maxBlockLength, offline ? Steinberg::Vst::kOffline : Steinberg::Vst::kRealtime);
    }

    void process()
    {
        // The host's own buffers are as long as it says; beyond about a second they would only slow the run.
        auto numSamples = bytes.choose (blockLengths);
        numSamples = std::min (numSamples, 1 << 17);

        std::vector<Vst3Host::Change> changes (bytes.take<std::uint8_t>() % 8);

        for (auto& change : changes)
        {
            const std::array offsets { 0, numSamples / 2, numSamples - 1, numSamples, -1 };
            change.id = parameter();
            change.sampleOffset = bytes.choose (offsets);
            change.normalisedValue = normalisedValue();
        }

        Vst3Fuzzing::processChecked (host, numSamples, changes, bytes.take<std::uint8_t>() % 2 == 0);
    }

    void textOfValue()
    {
        const auto id = parameter();

        // A host shows the text, and may hand it back when the user confirms it.
        if (const auto text = host.getParamStringByValue (id, normalisedValue()))
            if (const auto value = host.getParamValueByString (id, *text))
                host.setParamNormalized (id, *value);
    }

    void valueOfText()
    {
        const auto id = parameter();
        std::u16string text;

        if (const auto index = bytes.take<std::uint8_t>() % (texts.size() + 1); index < texts.size())
            text = texts[index];
        else
            for (auto length = bytes.take<std::uint8_t>() % 40; length > 0; --length)
                text += bytes.take<char16_t>();

        if (const auto value = host.getParamValueByString (id, text))
            host.setParamNormalized (id, *value);
    }

    void plainAndNormalised()
    {
        const auto id = parameter();
        std::ignore = host.normalizedParamToPlain (id, normalisedValue());
        host.setParamNormalized (id, host.plainParamToNormalized (id, bytes.choose (plainValues)));
    }

    /** Restores the plug-in's current state, as it is or damaged, through a stream that reads as the input says. */
    void restore (bool toController)
    {
        auto state = host.getState();

        if (! state)
            Vst3Fuzzing::finding ("getState refuses");

        const auto original = *state;
        const auto damage = bytes.take<std::uint8_t>() % 4;

        if (damage == 1 && ! state->empty())
            (*state)[bytes.take<std::uint16_t>() % state->size()] ^= bytes.take<std::uint8_t>();
        else if (damage == 2)
            state->resize (bytes.take<std::uint16_t>() % (state->size() + 1));

        Vst3Host::Reading reading;
        reading.bytesPerRead = bytes.choose (bytesPerCall);
        reading.saysItsSize = bytes.take<std::uint8_t>() % 2 == 0;

        const auto trueSize = (std::int64_t) state->size();
        const std::array<std::int64_t, 8> claimedSizes { trueSize,
                                                         0,
                                                         -1,
                                                         trueSize - 1,
                                                         trueSize + 1,
                                                         2 * trueSize,
                                                         100 * 1024 * 1024,
                                                         std::numeric_limits<std::int64_t>::max() };

        if (const auto claimed = bytes.choose (claimedSizes); claimed != trueSize)
            reading.claimedSize = claimed;

        if (toController)
        {
            host.setComponentState (*state, reading);
            return;
        }

        const auto result = host.setState (*state, reading);
        const auto honest = damage == 0 && (! reading.saysItsSize || ! reading.claimedSize);

        if (! honest)
            return;

        // Any stream that tells the truth, however little it gives a read, hands over the whole state: a new instance
        // then reads back what it was given, where a refused or garbled restore would leave its defaults.
        if (result != Steinberg::kResultOk)
            Vst3Fuzzing::finding ("setState refuses the state that getState gave");

        auto& fresh = Vst3Fuzzing::reusedHost (1);
        Vst3Fuzzing::startOver (fresh);

        if (fresh.setState (original, reading) != Steinberg::kResultOk || fresh.getState() != original)
            Vst3Fuzzing::finding ("a new instance reads a state back otherwise than it was restored");
    }

    void setBusArrangements()
    {
        std::vector<Steinberg::Vst::SpeakerArrangement> inputs (bytes.take<std::uint8_t>() % 3),
            outputs (bytes.take<std::uint8_t>() % 3);

        for (auto& arrangement : inputs)
            arrangement = bytes.choose (arrangements);

        for (auto& arrangement : outputs)
            arrangement = bytes.choose (arrangements);

        host.setBusArrangements (inputs, outputs);
    }

    void activateBus()
    {
        const auto flags = bytes.take<std::uint8_t>();
        host.activateBus ((flags & 1) != 0, (std::int8_t) bytes.take<std::uint8_t>(), (flags & 2) != 0);
    }

    /** A stream may take less than it is given at each write: the plug-in must go on until it has written it all. */
    void getStateInPieces()
    {
        if (host.getState (bytes.choose (bytesPerCall)) != host.getState())
            Vst3Fuzzing::finding ("a state written in pieces differs from the state written whole");
    }

    Bytes& bytes;
    Vst3Host& host;
    std::vector<Vst3Host::Parameter> parameters;
};
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    std::ignore = Vst3Fuzzing::bundle();
    std::ignore = Vst3Fuzzing::defaultState();
    std::ignore = Vst3Fuzzing::reusedHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    Bytes bytes (data, size);
    auto& host = Vst3Fuzzing::reusedHost();
    Vst3Fuzzing::startOver (host);
    CallSequence (bytes, host).makeCalls();
    return 0;
}
