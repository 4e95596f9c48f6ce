#pragma once

#include "support/SilentPort.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

/** An HTTPS server on loopback with a throwaway certificate. While it lives, the update check's requests reach it. */
class UpdateServer
{
public:
    struct Behaviour
    {
        std::string body {};
        int status = 200;
        bool answers = true;
        int byteEveryMs = 0; ///< A server that drips its reply, byte by byte.
        bool isTrusted = true;
        std::string certifiedName = ZIBILO_UPDATE_HOST;
    };

    explicit UpdateServer (Behaviour);
    ~UpdateServer();

    /** The header of each request so far. */
    std::vector<std::string> getRequests() const;

    const SilentPort port;

private:
    void serve (std::stop_token);

    const Behaviour behaviour;
    mutable std::mutex lock;
    std::vector<std::string> requests;
    std::jthread thread;
};
