// The plug-in has no setting for a port or a certificate. Instead the linker's --wrap option lets us see each libcurl
// handle first, route it to loopback and give it one more authority to trust. The rest is the real thing.

#include "support/UpdateServer.h"

#include "support/ScratchHome.h"
#include "support/StalledLookup.h"
#include "support/Subprocess.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <csignal>
#include <unistd.h>

namespace
{
constexpr auto closedPort = 1;

std::atomic<int> currentPort { closedPort };
std::atomic<bool> isCurrentTrusted { false };

std::string certificateFile()
{
    return ScratchHome::path() / "server.pem";
}
} // namespace

extern "C" CURL* __real_curl_easy_init();

extern "C" CURL* __wrap_curl_easy_init()
{
    // libcurl keeps the list for as long as the transfer runs, which is on this thread.
    thread_local std::string route;
    thread_local curl_slist routes;

    route = "::127.0.0.1:" + std::to_string (currentPort);
    routes = { route.data(), nullptr };

    auto* curl = __real_curl_easy_init();

    // A lookup that is to stall must be made: the route would connect without one.
    if (! StalledLookup::isStalling())
        curl_easy_setopt (curl, CURLOPT_CONNECT_TO, &routes);

    curl_easy_setopt (curl, CURLOPT_NOPROXY, "*");

    if (isCurrentTrusted)
        curl_easy_setopt (curl, CURLOPT_CAINFO, certificateFile().c_str());

    return curl;
}

UpdateServer::UpdateServer (Behaviour behaviourToHave) : behaviour (std::move (behaviourToHave))
{
    const auto made =
        Subprocess::run ({ "openssl", "req", "-x509", "-newkey", "ed25519", "-noenc", "-days", "1", "-subj", "/CN=test",
                           "-addext", "subjectAltName=DNS:" + behaviour.certifiedName, "-keyout",
                           certificateFile() + ".key", "-out", certificateFile() });

    if (made.exitCode != 0)
        throw std::runtime_error (made.output);

    // A client that has had enough hangs up in the middle of a reply.
    std::signal (SIGPIPE, SIG_IGN);

    currentPort = port.number;
    isCurrentTrusted = behaviour.isTrusted;

    if (behaviour.answers)
        thread = std::jthread ([this] (std::stop_token stop) { serve (stop); });
}

UpdateServer::~UpdateServer()
{
    currentPort = closedPort;
}

std::vector<std::string> UpdateServer::getRequests() const
{
    const std::scoped_lock guard (lock);
    return requests;
}

void UpdateServer::serve (std::stop_token stop)
{
    const std::unique_ptr<SSL_CTX, decltype (&SSL_CTX_free)> context (SSL_CTX_new (TLS_server_method()), SSL_CTX_free);
    SSL_CTX_use_certificate_file (context.get(), certificateFile().c_str(), SSL_FILETYPE_PEM);
    SSL_CTX_use_PrivateKey_file (context.get(), (certificateFile() + ".key").c_str(), SSL_FILETYPE_PEM);

    const auto reply = "HTTP/1.1 " + std::to_string (behaviour.status) + " Status\r\nContent-Length: "
                       + std::to_string (behaviour.body.size()) + "\r\n\r\n" + behaviour.body;

    while (! stop.stop_requested())
    {
        if (! port.hasCaller (10))
            continue;

        const auto connection = accept (port.listener, nullptr, nullptr);
        const std::unique_ptr<SSL, decltype (&SSL_free)> tls (SSL_new (context.get()), SSL_free);
        SSL_set_fd (tls.get(), connection);

        if (char request[1024] {};
            SSL_accept (tls.get()) == 1 && SSL_read (tls.get(), request, sizeof (request) - 1) > 0)
        {
            {
                const std::scoped_lock guard (lock);
                requests.emplace_back (request);
            }

            const auto piece = behaviour.byteEveryMs == 0 ? reply.size() : 1;

            for (std::size_t sent = 0; sent < reply.size() && ! stop.stop_requested(); sent += piece)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (behaviour.byteEveryMs));

                if (SSL_write (tls.get(), reply.data() + sent, (int) piece) <= 0)
                    break;
            }
        }

        close (connection);
    }
}
