// Sends text messages to the clients of a named web-socket route.
#pragma once

#include <string>

namespace Oru::Wy::Core {

class IWebSocketSender
{
public:
    virtual ~IWebSocketSender() = default;
    // Sends `message` as one text frame to every client of `route`; a route
    // without a web socket sends nothing.
    virtual void Send(const std::string& route, const std::string& message) = 0;
};

} // namespace Oru::Wy::Core
