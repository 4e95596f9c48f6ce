// The linker's --wrap option routes the calls of malloc, calloc, realloc, new and new[] through here. Unlike replacing
// them, that leaves the sanitizers' allocators in place.

#include "support/AllocationCounter.h"

#include <cstddef>

namespace
{
// One counter for each thread, so allocations elsewhere do not disturb a measurement and counting
// needs no lock.
thread_local long count = 0;
// The sum of the sizes asked for, not the memory in use: nothing is subtracted when memory is
// freed, and a realloc from 100 to 150 bytes adds 150.
thread_local double bytes = 0.0;
} // namespace

long allocationsOnThisThread()
{
    return count;
}

double bytesAskedForOnThisThread()
{
    return bytes;
}

// With --wrap, calls of a function reach its __wrap_ name, and __real_ leads to the original. The
// count comes first, so a failed call is counted too.
#define COUNT_CALLS_OF(function, parameters, arguments, size)                                                          \
    extern "C" void* __real_##function parameters;                                                                     \
    extern "C" void* __wrap_##function parameters                                                                      \
    {                                                                                                                  \
        ++count;                                                                                                       \
        bytes += (double) (size);                                                                                      \
        return __real_##function arguments;                                                                            \
    }

// _Znwm and _Znam are the mangled names of new and new[] where std::size_t is unsigned long.
COUNT_CALLS_OF (malloc, (std::size_t size), (size), size)
COUNT_CALLS_OF (calloc, (std::size_t number, std::size_t size), (number, size), number* size)
COUNT_CALLS_OF (realloc, (void* old, std::size_t size), (old, size), size)
COUNT_CALLS_OF (_Znwm, (std::size_t size), (size), size)
COUNT_CALLS_OF (_Znam, (std::size_t size), (size), size)
