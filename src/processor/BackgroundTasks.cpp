#include "processor/BackgroundTasks.h"

bool BackgroundTasks::launch (std::function<void()> task)
{
    std::erase_if (tasks, [] (const auto& old)
                   { return old.wait_for (std::chrono::seconds (0)) == std::future_status::ready; });

    try
    {
        // The future of an asynchronous task joins its thread when it is destroyed.
        tasks.push_back (std::async (std::launch::async, std::move (task)));
        return true;
    }
    catch (const std::system_error&)
    {
        return false;
    }
}
