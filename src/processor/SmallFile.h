#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

/** The contents of a small file, read without waiting on anything but the disk. Any thread.

    A settings or cache file is only ever a few bytes. Anything else in its place (a pipe that nobody writes to, a
    device, a file grown far beyond that size) would hang the caller or fill its memory, and so counts as no file.
*/
struct SmallFile
{
    std::string contents;
    juce::Time lastModified;

    enum class Kind
    {
        missing,  ///< Nothing of that name.
        regular,  ///< A file that could be read whole.
        unusable, ///< Something else: a folder, a pipe, a device, too large, or not readable.
    };

    /** Only a regular file of at most longest bytes is read. */
    static std::pair<Kind, SmallFile> read (const juce::File&, std::size_t longest);
};
