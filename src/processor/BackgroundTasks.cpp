#include "processor/BackgroundTasks.h"

void BackgroundTasks::launch (std::function<void()> task)
{
    std::erase_if (tasks, [] (const auto& old)
                   { return old.wait_for (std::chrono::seconds (0)) == std::future_status::ready; });

    try
    {
        // The future of an asynchronous task joins its thread when it is destroyed.
        tasks.push_back (std::async (std::launch::async, std::move (task)));
    }
    catch (const std::system_error&)
    {
        // Nothing that runs here is worth taking the host down for.
    }
}
