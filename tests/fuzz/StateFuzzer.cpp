// Feeds the state reader any bytes: once as they come, so that the header is tried too, and once as the text behind a
// sound header. What it gives back is used as a restore uses it.

#include "FuzzTarget.h"
#include "processor/NumberText.h"
#include "processor/StateReader.h"
#include "processor/Utf8OrLatin1.h"

namespace
{
// Some of the names that a restore asks for, those of the seeds and the dictionary among them.
const juce::StringArray names { "Processing", "Knee", "Mix", "FilterSaturatio", "PresetPath", "VersionNum" };

void use (const StateAttributes& state)
{
    for (const auto& [name, value] : state)
    {
        // Well-formed UTF-8 comes back from a strict reading as it went in.
        if (const auto text = value.toStdString(); ! names.contains (name) || Utf8OrLatin1::toUtf8 (text) != text)
            __builtin_trap();

        std::ignore = NumberText::read (value);
    }
}

void read (const void* bytes, std::size_t size)
{
    if (const auto state = readStateAttributes (bytes, size, names))
        use (*state);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    read (data, size);

    juce::MemoryBlock wrapped;
    juce::MemoryOutputStream stream (wrapped, false);
    stream.writeInt (0x21324356);
    stream.writeInt ((int) size);
    stream.write (data, size);
    stream.writeByte (0);
    stream.flush();
    read (wrapped.getData(), wrapped.getSize());

    return 0;
}
