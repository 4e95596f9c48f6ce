#include "processor/ReplaceFile.h"

#include <filesystem>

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

bool writeToDisk (const juce::File& file, std::string_view contents)
{
    juce::FileOutputStream stream (file);

    if (stream.failedToOpen() || (! contents.empty() && ! stream.write (contents.data(), contents.size())))
        return false;

    // The stream's status does not show a short write, which is how a filling disk first makes itself known.
    stream.flush();
    return stream.getStatus().wasOk() && file.getSize() == (juce::int64) contents.size();
}
} // namespace

bool replaceFile (const juce::File& file, std::string_view contents)
{
    std::error_code error;
    const auto old = fs::status (toPath (file), error);

    if (fs::exists (old) && ! (fs::is_regular_file (old) && file.hasWriteAccess()))
        return false;

    const auto draft = file.getSiblingFile ("." + juce::Uuid().toString() + ".tmp");

    if (writeToDisk (draft, contents))
    {
        if (fs::exists (old))
            fs::permissions (toPath (draft), old.permissions(), error);

        // Within one folder a rename is atomic. JUCE's own move would fall back to deleting and copying.
        fs::rename (toPath (draft), toPath (file), error);

        if (! error)
            return true;
    }

    draft.deleteFile();
    return false;
}
