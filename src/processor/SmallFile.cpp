#include "processor/SmallFile.h"

#if ! JUCE_WINDOWS
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#if JUCE_WINDOWS
std::pair<SmallFile::Kind, SmallFile> SmallFile::read (const juce::File& file, std::size_t longest)
{
    if (! file.exists())
        return { Kind::missing, {} };

    juce::FileInputStream stream (file);

    if (! file.existsAsFile() || stream.failedToOpen() || stream.getTotalLength() > (juce::int64) longest)
        return { Kind::unusable, {} };

    SmallFile small { std::string ((std::size_t) stream.getTotalLength(), '\0'), file.getLastModificationTime() };

    if (stream.read (small.contents.data(), (int) small.contents.size()) != (int) small.contents.size())
        return { Kind::unusable, {} };

    return { Kind::regular, std::move (small) };
}
#else
std::pair<SmallFile::Kind, SmallFile> SmallFile::read (const juce::File& file, std::size_t longest)
{
    // Opening a pipe without O_NONBLOCK waits for a writer, and a terminal could become ours. The checks that follow
    // are made on what was opened, so that nothing can be put in the file's place between them.
    struct Descriptor
    {
        ~Descriptor()
        {
            if (number >= 0)
                close (number);
        }

        const int number;
    };

    const Descriptor opened { open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) };
    const auto descriptor = opened.number;

    if (descriptor < 0)
        return { errno == ENOENT ? Kind::missing : Kind::unusable, {} };

    struct stat status;

    if (fstat (descriptor, &status) != 0 || ! S_ISREG (status.st_mode) || status.st_size < 0
        || (std::size_t) status.st_size > longest)
        return { Kind::unusable, {} };

    // One byte more than allowed shows a file that grows while it is read.
    std::string contents (longest + 1, '\0');
    std::size_t size = 0;

    while (size < contents.size())
    {
        const auto got = ::read (descriptor, contents.data() + size, contents.size() - size);

        if (got == 0)
            break;

        if (got < 0 && errno != EINTR)
            return { Kind::unusable, {} };

        size += (std::size_t) std::max (got, (ssize_t) 0);
    }

    if (size > longest)
        return { Kind::unusable, {} };

    contents.resize (size);
#if JUCE_MAC
    const auto& modified = status.st_mtimespec;
#else
    const auto& modified = status.st_mtim;
#endif
    const auto modifiedMs = (juce::int64) modified.tv_sec * 1000 + modified.tv_nsec / 1000000;
    return { Kind::regular, { std::move (contents), juce::Time (modifiedMs) } };
}
#endif
