// Waiting for the web server's fixed port 52720 to be free, and holding it to see what a second server does.
#pragma once

#include "Oru/Wy/Core/System/Deadline.h"

#include <CivetServer.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace Oru::Testing {

constexpr int FixedPort = 52720;

// Runs `bind` until it no longer throws CivetException, for at most a minute: a
// process outside the test run, or a local client's ephemeral port, may hold 52720.
inline void WhenTheFixedPortIsFree(const std::function<void()>& bind)
{
    const auto deadline = Oru::Wy::Core::DeadlineAfter(std::chrono::seconds(60));
    for (;;) {
        try {
            bind();
            return;
        } catch (const CivetException&) {
            if (std::chrono::steady_clock::now() >= deadline)
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// A socket listening on every interface at `port` while it can bind it, as a server would.
class PortHolder
{
public:
    explicit PortHolder(int port)
    {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        _holds = ::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && ::listen(_fd, 1) == 0;
    }
    ~PortHolder() { ::close(_fd); }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    bool Holds() const { return _holds; }

private:
    int _fd = -1;
    bool _holds = false;
};

// True once nothing holds the port, within a minute (for a child process
// that is to bind it: the port is released again before it returns).
inline bool WaitUntilThePortIsFree(int port)
{
    const auto deadline = Oru::Wy::Core::DeadlineAfter(std::chrono::seconds(60));
    while (!PortHolder(port).Holds()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

} // namespace Oru::Testing
