#pragma once

#include <csignal>
#include <sys/resource.h>

/** While it lives, a write stops short after a file's first few bytes, as on a disk that is filling up. It holds for
    root too, and for the programs that this process starts.
*/
class FullDisk
{
public:
    FullDisk()
    {
        std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &usual);

        const rlimit tight { 10, usual.rlim_max };
        setrlimit (RLIMIT_FSIZE, &tight);
    }

    ~FullDisk() { setrlimit (RLIMIT_FSIZE, &usual); }

private:
    rlimit usual {};
};
