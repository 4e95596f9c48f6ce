/*
 * Listens on loopback without accepting, so callers connect through the kernel's backlog and then
 * wait for an answer.
 */
#include "support/SilentPort.h"

#include <arpa/inet.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

SilentPort::SilentPort() : listener (socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);

    auto* generic = reinterpret_cast<sockaddr*> (&address);
    socklen_t size = sizeof (address);

    // The port was left at 0, so the kernel picks a free one and getsockname() reads it back.
    if (bind (listener, generic, size) != 0 || listen (listener, 8) != 0 || getsockname (listener, generic, &size) != 0)
        throw std::runtime_error ("cannot listen on loopback");

    number = ntohs (address.sin_port);
}

SilentPort::~SilentPort()
{
    close (listener);
}

bool SilentPort::hasCaller (int waitMs) const
{
    // A pending connection makes the listener readable and is not taken here, so later calls still
    // see it.
    pollfd waiting { listener, POLLIN, 0 };
    return poll (&waiting, 1, waitMs) > 0;
}
