#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

/** Threads that whoever starts them need not wait for: a task must touch nothing that may go before the owner of this
    object, and share with its caller only what it holds itself (by value or through a std::shared_ptr). Message thread
    only.

    The destructor waits for the tasks, for at most longestWait, so that none is still running our code when the host
    unloads it. A task must therefore end within that time by itself.
*/
class BackgroundTasks
{
public:
    static constexpr std::chrono::milliseconds longestWait { 3500 };

    BackgroundTasks();
    ~BackgroundTasks();

    /** False if the system has no thread to give. */
    bool launch (std::function<void()> task);

    /** Keeps the shared library that holds the address loaded for the life of the process, so that a thread left
        running in it when the host unloads it can still return into it. Any thread.
    */
    static void keepLibraryLoaded (const void* anythingInIt);

private:
    struct Task;

    /** Joins the tasks that have ended, having waited until then for the others. */
    void joinEnded (std::chrono::steady_clock::time_point until);

    std::vector<std::unique_ptr<Task>> tasks;

    BackgroundTasks (const BackgroundTasks&) = delete;
    BackgroundTasks& operator= (const BackgroundTasks&) = delete;
};
