// The test programs export their getaddrinfo (see tests/CMakeLists.txt), so it comes before the C library's for every
// caller in the process.

#include "support/StalledLookup.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include <dlfcn.h>
#include <netdb.h>

namespace
{
constexpr auto longestStall = std::chrono::seconds (10);

// Guards the flag and the counters below, which lookups on any thread share with StalledLookup.
std::mutex lock;
std::condition_variable changed;
bool isStallingNow = false;
int started = 0;
int waiting = 0;
int threadsEnded = 0;

/** Counts the end of the thread that it belongs to, which comes after the thread's function has returned. */
struct EndOfThread
{
    ~EndOfThread()
    {
        const std::scoped_lock guard (lock);
        ++threadsEnded;
    }
};
} // namespace

extern "C" __attribute__ ((visibility ("default"))) int getaddrinfo (const char* name, const char* service,
                                                                     const addrinfo* hints, addrinfo** result)
{
    using Lookup = int (*) (const char*, const char*, const addrinfo*, addrinfo**);
    // Finds the definition that comes after this one in search order; a call by name would end up
    // here again.
    static const auto next = reinterpret_cast<Lookup> (dlsym (RTLD_NEXT, "getaddrinfo"));

    if (name != nullptr && std::strcmp (name, ZIBILO_UPDATE_HOST) == 0)
    {
        std::unique_lock guard (lock);

        if (isStallingNow)
        {
            // Made at a thread's first stalled lookup and destroyed as the thread ends, so several
            // lookups on one thread count as one ended thread.
            thread_local const EndOfThread counted;
            ++started;
            ++waiting;
            changed.notify_all();
            // The wait lets go of the lock, so that other lookups can join and the destructor can
            // end the stall.
            changed.wait_for (guard, longestStall, [] { return ! isStallingNow; });
            --waiting;
            // Wakes the destructor, which waits for the count to reach 0.
            changed.notify_all();
            return EAI_AGAIN;
        }
    }

    return next (name, service, hints, result);
}

StalledLookup::StalledLookup()
{
    const std::scoped_lock guard (lock);
    isStallingNow = true;
    // The waiting count is not reset, as it belongs to lookups that lower it themselves.
    started = 0;
    threadsEnded = 0;
}

StalledLookup::~StalledLookup()
{
    std::unique_lock guard (lock);
    isStallingNow = false;
    changed.notify_all();
    changed.wait (guard, [] { return waiting == 0; });
}

bool StalledLookup::isStalling()
{
    const std::scoped_lock guard (lock);
    return isStallingNow;
}

int StalledLookup::numStarted()
{
    const std::scoped_lock guard (lock);
    return started;
}

int StalledLookup::numWaiting()
{
    const std::scoped_lock guard (lock);
    return waiting;
}

int StalledLookup::numThreadsEnded()
{
    const std::scoped_lock guard (lock);
    return threadsEnded;
}
