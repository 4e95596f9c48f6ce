#pragma once

#include <juce_core/juce_core.h>

#include <chrono>

/** A lock between processes on a file that holds nothing, taken for as long as this object lives. The system lets go
    of it when the process ends, however it ends. The object belongs to the thread that made it.

    Nothing waits without bound: a lock that another process still holds after the longest wait, or a file that
    cannot be opened or made, leaves the lock not held, and the caller goes on as it would without one.
*/
class LockFile
{
public:
    LockFile (const juce::File&, std::chrono::milliseconds longestWait);
    ~LockFile();

private:
#if JUCE_WINDOWS
    void* handle = nullptr;
#else
    int descriptor = -1;
#endif

    LockFile (const LockFile&) = delete;
    LockFile& operator= (const LockFile&) = delete;
};
