#pragma once

/** A loopback port that takes connections and, left to itself, never answers. */
class SilentPort
{
public:
    SilentPort();
    ~SilentPort();

    bool hasCaller (int waitMs = 0) const;

    int listener = -1;
    int number = 0;
};
