// A group of HTTP routes that registers itself on a server under a prefix.
#pragma once

#include <string>

namespace Oru::DevireController::Communication {

class IWebServer;

class IRouter
{
public:
    virtual ~IRouter() = default;
    // Registers the group's routes under `prefix` (empty for absolute uris).
    virtual void AddRoutes(IWebServer& server, const std::string& prefix) = 0;
    // Removes the routes that AddRoutes registered.
    virtual void Remove(IWebServer& server, const std::string& prefix) = 0;
};

} // namespace Oru::DevireController::Communication
