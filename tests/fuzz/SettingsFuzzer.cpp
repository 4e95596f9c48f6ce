// Feeds the settings reader any bytes as the file's contents, and uses the values as the window and the About window
// do.

#include "processor/Enums.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto settings = Enums::readSettingsText ({ reinterpret_cast<const char*> (data), size });

    if (settings.size() != 2)
        __builtin_trap();

    for (const auto& value : settings)
        if (! juce::CharPointer_UTF8::isValidString (value.toRawUTF8(), -1))
            __builtin_trap();

    std::ignore = settings[Enums::uiScale].getFloatValue();
    std::ignore = Enums::isUpdateCheckOn (settings);

    return 0;
}
