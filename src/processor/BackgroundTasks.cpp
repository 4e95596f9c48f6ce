#include "processor/BackgroundTasks.h"

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <mutex>

#if JUCE_LINUX || JUCE_BSD
#include <dlfcn.h>
#endif

/** What a task's thread shares with this object. Its last step is to say that it has ended; after that, only the
    thread's own return is left, for which joining it waits.
*/
struct BackgroundTasks::Task
{
    struct Ending
    {
        std::mutex lock;
        std::condition_variable changed;
        bool hasEnded = false;
    };

    std::shared_ptr<Ending> ending = std::make_shared<Ending>();
    std::thread thread;
};

BackgroundTasks::BackgroundTasks() = default;

void BackgroundTasks::keepLibraryLoaded (const void* anythingInIt)
{
#if JUCE_LINUX || JUCE_BSD
    if (Dl_info library {}; dladdr (anythingInIt, &library) != 0)
        dlopen (library.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
#else
    std::ignore = anythingInIt;
#endif
}

bool BackgroundTasks::launch (std::function<void()> task)
{
    joinEnded (std::chrono::steady_clock::now());

    auto started = std::make_unique<Task>();

    try
    {
        started->thread = std::thread (
            [ending = started->ending, work = std::move (task)]
            {
                work();

                const std::scoped_lock lock (ending->lock);
                ending->hasEnded = true;
                ending->changed.notify_all();
            });
    }
    catch (const std::system_error&)
    {
        return false;
    }

    tasks.push_back (std::move (started));
    return true;
}

BackgroundTasks::~BackgroundTasks()
{
    joinEnded (std::chrono::steady_clock::now() + longestWait);

    for (auto& late : tasks)
        late->thread.detach();

    // The last resort for a task that has not ended in time: our library stays, so that the task can still return
    // into it.
    if (! tasks.empty())
        keepLibraryLoaded (reinterpret_cast<const void*> (&BackgroundTasks::keepLibraryLoaded));
}

void BackgroundTasks::joinEnded (std::chrono::steady_clock::time_point until)
{
    std::erase_if (tasks,
                   [until] (const auto& task)
                   {
                       auto& ending = *task->ending;
                       std::unique_lock lock (ending.lock);

                       if (! ending.changed.wait_until (lock, until, [&] { return ending.hasEnded; }))
                           return false;

                       lock.unlock();
                       task->thread.join();
                       return true;
                   });
}
