#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string_view>

/** Replaces a file whole, or leaves it as it was and says why, in the system's words where it has them ("No space left
    on device"). A missing file is created; a folder, a device and a write-protected file are refused. A link is
    followed, and stays a link; a link to nothing is refused. Any thread.

    It stands in for juce::File::replaceWithData(), which on a full disk leaves an empty file and reports success.
*/
[[nodiscard]] juce::Result replaceFileSayingWhy (const juce::File&, std::string_view contents);

/** The same, for contents that are made as they are written: the function writes them all to the stream. Should it
    throw, the file stays as it was and the exception goes on. */
[[nodiscard]] juce::Result replaceFileSayingWhy (const juce::File&,
                                                 const std::function<void (juce::OutputStream&)>& writeContents);

[[nodiscard]] inline bool replaceFile (const juce::File& file, std::string_view contents)
{
    return replaceFileSayingWhy (file, contents).wasOk();
}

[[nodiscard]] inline bool replaceFile (const juce::File& file, const juce::MemoryBlock& contents)
{
    return replaceFile (file, std::string_view (contents.begin(), contents.getSize()));
}
