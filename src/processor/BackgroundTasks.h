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
    /** The task must end by itself, and soon. False if the system has no thread to give. */
    bool launch (std::function<void()> task);

private:
    std::vector<std::future<void>> tasks;
};
