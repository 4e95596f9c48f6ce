// Feeds the standalone application's settings reader any bytes as the file's contents, and hands each value to JUCE's
// readers as the application does: the audio set-up to JUCE's XML parser, the state to its base64 decoder, the window's
// place and the mute switch to its reading of numbers. What is read, written and read again comes back the same.

#include "FuzzTarget.h"
#include "processor/StandaloneSettingsFile.h"
#include "processor/Utf8OrLatin1.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto values = StandaloneSettingsFile::read ({ reinterpret_cast<const char*> (data), size });

    for (const auto& value : values.getAllValues())
        if (const auto text = value.toStdString(); Utf8OrLatin1::toUtf8 (text) != text)
            __builtin_trap();

    // A name that JUCE's parser does not take as one (it knows letters beyond ASCII only in some locales) gives no
    // set-up, which starts the default device.
    std::ignore = juce::parseXML (values["audioSetup"]);

    if (const auto state = values["filterState"]; state.isNotEmpty())
    {
        juce::MemoryBlock bytes;

        if (! bytes.fromBase64Encoding (state) || bytes.getSize() == 0 || bytes.toBase64Encoding() != state)
            __builtin_trap();
    }

    for (const auto* key : { "windowX", "windowY", "shouldMuteInput" })
        std::ignore = values.getValue (key, "0").getIntValue();

    if (StandaloneSettingsFile::read (StandaloneSettingsFile::write (values)) != values)
        __builtin_trap();

    return 0;
}
