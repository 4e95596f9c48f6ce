#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <chrono>

/** A lock between processes over the files of one folder, taken for as long as this object lives. The system lets go
    of it when the process ends, however it ends. The object belongs to the thread that made it.

    It is taken on the folder itself, which any process that may read the folder can open whatever stands in it, and
    on a lock file in the folder too, wherever that can be opened: a file system that locks only what is open for
    writing, as NFS does, locks only the file, and a build that takes only the file is kept out by it. Two processes
    keep each other out whenever both can take one of the two, whatever their permissions.

    On Windows, which cannot lock a folder, the lock file alone is taken.

    Nothing waits without bound: a lock that another process still holds after the longest wait leaves it not held,
    and the caller goes on as it would without one.
*/
class LockFile
{
public:
    LockFile (const juce::File& folder, const juce::String& lockFileName, std::chrono::milliseconds longestWait);
    ~LockFile();

    /** Whether any part of the lock is held, so that another process that takes it has to wait. */
    bool isHeld() const;

private:
#if JUCE_WINDOWS
    void* handle = nullptr;
#else
    /** The folder's, then the lock file's, each -1 while it is not held. */
    std::array<int, 2> descriptors { -1, -1 };
#endif

    LockFile (const LockFile&) = delete;
    LockFile& operator= (const LockFile&) = delete;
};
