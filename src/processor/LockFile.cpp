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
LockFile::LockFile (const juce::File& file, std::chrono::milliseconds longestWait)
{
    const auto opened = CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                     FILE_ATTRIBUTE_HIDDEN, nullptr);

    if (opened == INVALID_HANDLE_VALUE)
        return;

    handle = opened;
    const auto until = std::chrono::steady_clock::now() + longestWait;

    const auto tryToLock = [opened]
    {
        OVERLAPPED start {};
        return LockFileEx (opened, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &start) != 0;
    };

    while (! tryToLock() && GetLastError() == ERROR_LOCK_VIOLATION && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for (retryEvery);
}

LockFile::~LockFile()
{
    // Closing the handle lets go of its lock.
    if (handle != nullptr)
        CloseHandle (handle);
}
#else
LockFile::LockFile (const juce::File& file, std::chrono::milliseconds longestWait)
{
    // Not through a link, nor waiting on a pipe that someone has put in its place.
    descriptor =
        open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);

    if (descriptor < 0)
        return;

    const auto until = std::chrono::steady_clock::now() + longestWait;

    while (flock (descriptor, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR)
           && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for (retryEvery);
}

LockFile::~LockFile()
{
    // Closing the only descriptor of the open file lets go of its lock.
    if (descriptor >= 0)
        close (descriptor);
}
#endif
