#include "processor/LockFile.h"

#include <thread>

#if JUCE_WINDOWS
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace
{
/** Short against the fraction of a millisecond for which a change of the settings holds the lock, so that a process
    that waits is not starved by one that changes them in a loop.
*/
constexpr std::chrono::microseconds retryEvery { 200 };
} // namespace

#if JUCE_WINDOWS
LockFile::LockFile (const juce::File& folder, const juce::String& lockFileName, std::chrono::milliseconds longestWait)
{
    const auto opened = CreateFileW (
        folder.getChildFile (lockFileName).getFullPathName().toWideCharPointer(), GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);

    if (opened == INVALID_HANDLE_VALUE)
        return;

    const auto until = std::chrono::steady_clock::now() + longestWait;

    const auto tryToLock = [opened]
    {
        OVERLAPPED start {};
        return LockFileEx (opened, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &start) != 0;
    };

    for (;;)
    {
        if (tryToLock())
        {
            handle = opened;
            return;
        }

        if (GetLastError() != ERROR_LOCK_VIOLATION || std::chrono::steady_clock::now() >= until)
            break;

        std::this_thread::sleep_for (retryEvery);
    }

    CloseHandle (opened);
}

LockFile::~LockFile()
{
    // Closing the handle lets go of its lock.
    if (handle != nullptr)
        CloseHandle (handle);
}

bool LockFile::isHeld() const
{
    return handle != nullptr;
}
#else
namespace
{
/** The descriptor, locked, or -1 where the lock could not be had by the deadline. */
int lock (int descriptor, std::chrono::steady_clock::time_point until)
{
    if (descriptor < 0)
        return -1;

    for (;;)
    {
        if (flock (descriptor, LOCK_EX | LOCK_NB) == 0)
            return descriptor;

        // Any other error is a file system that does not lock this kind of file.
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= until)
            break;

        std::this_thread::sleep_for (retryEvery);
    }

    close (descriptor);
    return -1;
}
} // namespace

LockFile::LockFile (const juce::File& folder, const juce::String& lockFileName, std::chrono::milliseconds longestWait)
{
    const auto until = std::chrono::steady_clock::now() + longestWait;

    // Reading a folder needs no write access, and whatever stands in it cannot stop it. A folder that is a link is
    // followed, as every path to the files is.
    const auto folderPath = folder.getFullPathName();
    descriptors[0] = lock (open (folderPath.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK), until);

    // Not through a link, nor waiting on a pipe that someone has put in its place. Always taken second, so that two
    // processes never each hold the one that the other waits for.
    const auto filePath = folder.getChildFile (lockFileName).getFullPathName();
    descriptors[1] =
        lock (open (filePath.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600), until);
}

LockFile::~LockFile()
{
    // Closing the only descriptor of an open file lets go of its lock. The file first, the reverse of taking them.
    for (auto descriptor = descriptors.rbegin(); descriptor != descriptors.rend(); ++descriptor)
        if (*descriptor >= 0)
            close (*descriptor);
}

bool LockFile::isHeld() const
{
    return descriptors[0] >= 0 || descriptors[1] >= 0;
}
#endif
