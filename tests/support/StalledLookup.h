#pragma once

/** While one lives, a lookup of the update host's name in this process stalls, as behind a captive portal or a broken
    resolver: it waits until the object has gone (ten seconds at most) and then fails. Other names are looked up as
    usual. It works on any code in the process, the plug-in's libcurl included, by standing in for getaddrinfo.
*/
class StalledLookup
{
public:
    StalledLookup();

    /** Lets the stalled lookups fail, and waits until each has returned to its caller. */
    ~StalledLookup();

    StalledLookup (const StalledLookup&) = delete;
    StalledLookup& operator= (const StalledLookup&) = delete;

    static bool isStalling();

    /** Lookups of the name since the object was made, those of them still waiting, and the threads that made them
        and have since ended.
    */
    static int numStarted();
    static int numWaiting();
    static int numThreadsEnded();
};
