#include "processor/ReplaceFile.h"

#include <filesystem>
#include <variant>

namespace
{
namespace fs = std::filesystem;

fs::path toPath (const juce::File& file)
{
#if JUCE_WINDOWS
    return file.getFullPathName().toWideCharPointer();
#else
    return file.getFullPathName().toStdString();
#endif
}

/** The file that a link names, through a chain of links, or else the file itself. A link to nothing and a chain that
    runs in a circle give the system's reason.
*/
std::variant<juce::File, juce::Result> followLinks (const juce::File& file)
{
    std::error_code error;
    const auto path = toPath (file);

    if (! fs::is_symlink (fs::symlink_status (path, error)))
        return file;

    const auto target = fs::canonical (path, error);

    if (error)
        return juce::Result::fail (error.message());

#if JUCE_WINDOWS
    return juce::File (target.wstring().c_str());
#else
    return juce::File (juce::String::fromUTF8 (target.c_str()));
#endif
}

using Writer = std::function<void (juce::OutputStream&)>;

/** Passes what is written on to a file and counts what it was given, which a short write leaves out of the file's own
    position. */
struct CountedStream final : juce::OutputStream
{
    explicit CountedStream (juce::OutputStream& destination) : file (destination) {}

    bool write (const void* data, size_t numBytes) override
    {
        numGiven += (juce::int64) numBytes;
        return file.write (data, numBytes);
    }

    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return numGiven; }
    void flush() override { file.flush(); }

    juce::OutputStream& file;
    juce::int64 numGiven = 0;
};

juce::Result writeToDisk (const juce::File& file, const Writer& writeContents)
{
    juce::FileOutputStream stream (file);

    if (stream.failedToOpen())
        return stream.getStatus();

    CountedStream counted (stream);
    writeContents (counted);
    stream.flush();

    if (stream.getStatus().failed() || file.getSize() == counted.numGiven)
        return stream.getStatus();

    // The stream's status does not show a short write, which is how a filling disk first makes itself known. The
    // next write meets the system's reason.
    std::ignore = stream.writeByte (0);
    stream.flush();
    return stream.getStatus().failed() ? stream.getStatus() : juce::Result::fail ("The disk is full");
}
} // namespace

juce::Result replaceFileSayingWhy (const juce::File& named, std::string_view contents)
{
    return replaceFileSayingWhy (named,
                                 [contents] (juce::OutputStream& stream)
                                 {
                                     if (! contents.empty())
                                         std::ignore = stream.write (contents.data(), contents.size());
                                 });
}

juce::Result replaceFileSayingWhy (const juce::File& named, const Writer& writeContents)
{
    // A file that is a link, as a dotfile manager makes, stays one: the file that it names takes the contents.
    const auto followed = followLinks (named);

    if (const auto* refusal = std::get_if<juce::Result> (&followed))
        return *refusal;

    const auto& file = std::get<juce::File> (followed);
    std::error_code error;
    const auto old = fs::status (toPath (file), error);

    if (fs::is_directory (old))
        return juce::Result::fail ("It is a folder");

    if (fs::exists (old) && ! fs::is_regular_file (old))
        return juce::Result::fail ("It is not a file");

    if (fs::exists (old) && ! file.hasWriteAccess())
        return juce::Result::fail ("It is write-protected");

    const auto draft = file.getSiblingFile ("." + juce::Uuid().toString() + ".tmp");
    auto result = juce::Result::ok();

    try
    {
        result = writeToDisk (draft, writeContents);
    }
    catch (...)
    {
        draft.deleteFile();
        throw;
    }

    if (result.wasOk())
    {
        if (fs::exists (old))
            fs::permissions (toPath (draft), old.permissions(), error);

        // Within one folder a rename is atomic. JUCE's own move would fall back to deleting and copying.
        fs::rename (toPath (draft), toPath (file), error);

        if (! error)
            return result;

        result = juce::Result::fail (error.message());
    }

    draft.deleteFile();
    return result;
}
