// The embedded HTTP and web-socket server: route registration, listings and lifecycle.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/CivetTypes.h"
#include "Oru/DevireController/Communication/CivetWeb/WebSocketHandler.h"
#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/Network/IWebSocketSender.h"

#include <memory>
#include <ostream>
#include <string>

namespace Oru::DevireController::Communication {

class ResponseFactory;
class WebHandler;

class IWebServer
{
public:
    virtual ~IWebServer() = default;

    virtual Communication::ResponseFactory& ResponseFactory() = 0;
    // The server as a sender to its web-socket routes.
    virtual Oru::Wy::Core::IWebSocketSender& WebSocket() = 0;
    // The handler of a registered web-socket route; PreCondition for another uri.
    virtual WebSocketHandler& WebSocket(const std::string& uri) = 0;

    // 0 before Initialize; otherwise the first listening port.
    virtual int GetPort() const = 0;
    // The primary IPv4 address, looked up once.
    virtual const char* GetIpString() const = 0;
    virtual bool HasUri(const char* uri) const = 0;
    virtual bool HasCommand(const char* uri) const = 0;
    virtual bool HasWebSocket(const char* uri) const = 0;

    // GET /exit, /routes, /home and /civet.
    virtual void AddDefaultRoutes() = 0;
    virtual std::ostream& PrintHandler(std::ostream& os, int port, const std::string& uri,
                                       const WebHandler& handler) const = 0;
    virtual std::ostream& PrintWebSocketRoutes(std::ostream& os) const = 0;
    virtual std::ostream& PrintRoutes(std::ostream& os) const = 0;

    // Starts civetweb; comes before any route. A root of "/" is DefaultWebDirectory.
    virtual void Initialize(int port, std::string documentRoot) = 0;
    virtual void RemoveHandler(const std::string& uri) = 0;
    // Registers a handler that the caller owns and keeps alive with civetweb only;
    // the route table is not touched.
    virtual void AddHandler(const std::string& uri, WebHandler& handler) = 0;
    // Replaces the uri's route without merging.
    virtual void AddHandlers(const std::string& uri, WebHandlerCallback&& get, WebHandlerCallback&& patch,
                             WebHandlerCallback&& post) = 0;
    virtual void AddGetPatchHandler(const std::string& uri, WebHandlerCallback&& get,
                                    WebHandlerCallback&& patch) = 0;
    // A uri that already has a route merges the methods (GET with PATCH).
    virtual void AddGetHandler(const std::string& uri, WebHandlerCallback&& callback) = 0;
    virtual void AddPostHandler(const std::string& uri, WebHandlerCallback&& callback) = 0;
    virtual void AddPatchHandler(const std::string& uri, WebHandlerCallback&& callback) = 0;
    virtual void RemoveWebSocketHandler(const std::string& uri) = 0;
    virtual void AddWebSocketHandler(const std::string& uri, WebSocketDataCallback&& callback) = 0;

    // Initializes on port 52720 when not yet done; civetweb serves on its own threads.
    virtual void Run() = 0;
    // Stops civetweb and removes every route.
    virtual void Stop() = 0;

    // `listeningAddress`, when not empty, is the interface the server binds to
    // ("127.0.0.1" for tests); otherwise it listens on every interface.
    static std::unique_ptr<IWebServer> Create(Communication::ResponseFactory& factory,
                                              Oru::Wy::Core::ILogger* logger,
                                              std::string listeningAddress = {});
};

} // namespace Oru::DevireController::Communication
