#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

/** Replaces a file whole and returns true, or leaves it as it was and returns false. A missing file is created; a
    folder, a device and a write-protected file are refused. Any thread.

    It stands in for juce::File::replaceWithData(), which on a full disk leaves an empty file and reports success.
*/
[[nodiscard]] bool replaceFile (const juce::File&, std::string_view contents);

[[nodiscard]] inline bool replaceFile (const juce::File& file, const juce::MemoryBlock& contents)
{
    return replaceFile (file, std::string_view (contents.begin(), contents.getSize()));
}
