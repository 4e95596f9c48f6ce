// Feeds the settings reader any bytes as the file's contents, and uses the values as the window and the About window
// do.

#include "FuzzTarget.h"
#include "processor/Enums.h"
#include "processor/NumberText.h"
#include "processor/Utf8OrLatin1.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto settings = Enums::readSettingsText ({ reinterpret_cast<const char*> (data), size });

    if (settings.size() != 2)
        __builtin_trap();

    // Well-formed UTF-8 comes back from a strict reading as it went in.
    for (const auto& value : settings)
        if (const auto text = value.toStdString(); Utf8OrLatin1::toUtf8 (text) != text)
            __builtin_trap();

    std::ignore = NumberText::read (settings[Enums::uiScale]);
    std::ignore = settings[Enums::checkForUpdates].trim() == "1";

    return 0;
}
