#pragma once

#include <functional>
#include <future>
#include <vector>

/** Threads that whoever starts them need not wait for. The destructor waits instead, so that none is still running our
    code when the host unloads it. Message thread only.
*/
class BackgroundTasks
{
public:
    /** The task must end by itself, and soon. It is dropped if the system has no thread to give. */
    void launch (std::function<void()> task);

private:
    std::vector<std::future<void>> tasks;
};
