// The web server over civetweb: route and web-socket tables, merging, default routes and listings.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/WebHandler.h"
#include "Oru/Wy/Core/Version.h"

#include <CivetServer.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Used in place of a document root that is exactly "/".
extern const char* DefaultWebDirectory;

// Threads: the owner creates, initialises, adds routes, runs and destroys it;
// civetweb's workers run the handlers, which may add and remove routes; any
// thread may broadcast through Send.
class WebServer : public Oru::DevireController::Communication::IWebServer, public Oru::Wy::Core::IWebSocketSender
{
public:
    using IConnection = Oru::DevireController::Communication::IConnection;
    using IServerResponse = Oru::DevireController::Communication::IServerResponse;
    using WebHandler = Oru::DevireController::Communication::WebHandler;
    using WebSocketHandler = Oru::DevireController::Communication::WebSocketHandler;
    using WebSocketDataCallback = Oru::DevireController::Communication::WebSocketDataCallback;

    static constexpr int DefaultPort = 52720;

    WebServer(Oru::DevireController::Communication::ResponseFactory& factory, Oru::Wy::Core::ILogger* logger,
              std::string listeningAddress = {});
    ~WebServer() override;

    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    Oru::DevireController::Communication::ResponseFactory& ResponseFactory() override { return _factory; }
    Oru::Wy::Core::IWebSocketSender& WebSocket() override { return *this; }
    WebSocketHandler& WebSocket(const std::string& uri) override;

    int GetPort() const override;
    const char* GetIpString() const override;
    bool HasUri(const char* uri) const override;
    bool HasCommand(const char* uri) const override;
    bool HasWebSocket(const char* uri) const override;

    void AddDefaultRoutes() override;
    std::ostream& PrintHandler(std::ostream& os, int port, const std::string& uri,
                               const WebHandler& handler) const override;
    std::ostream& PrintWebSocketRoutes(std::ostream& os) const override;
    std::ostream& PrintRoutes(std::ostream& os) const override;

    void Initialize(int port, std::string documentRoot) override;
    void RemoveHandler(const std::string& uri) override;
    void AddHandler(const std::string& uri, WebHandler& handler) override;
    void AddHandlers(const std::string& uri, WebHandlerCallback&& get, WebHandlerCallback&& patch,
                     WebHandlerCallback&& post) override;
    void AddGetPatchHandler(const std::string& uri, WebHandlerCallback&& get, WebHandlerCallback&& patch) override;
    void AddGetHandler(const std::string& uri, WebHandlerCallback&& callback) override;
    void AddPostHandler(const std::string& uri, WebHandlerCallback&& callback) override;
    void AddPatchHandler(const std::string& uri, WebHandlerCallback&& callback) override;
    void RemoveWebSocketHandler(const std::string& uri) override;
    void AddWebSocketHandler(const std::string& uri, WebSocketDataCallback&& callback) override;

    void Run() override;
    void Stop() override;

    void Send(const std::string& route, const std::string& message) override;

private:
    class RouteSlot;
    class WebSocketSlot;
    using Lock = std::lock_guard<std::mutex>;
    using Routes = std::map<std::string, std::shared_ptr<WebHandler>>;
    using WebSockets = std::map<std::string, std::shared_ptr<WebSocketHandler>>;

    // `handler` serves one method; a uri that has a route already gets the merge of both.
    void SetHandler(const std::string& uri, std::unique_ptr<WebHandler> handler);
    void ComposeHandler(const Lock& lock, const std::string& uri, const WebHandler& stored,
                        const WebHandler& handler);
    // Registers the uri's slot with civetweb once per civetweb server.
    void RegisterSlot(const Lock& lock, const std::string& uri);
    // Stores and serves the handler; `handler` comes
    // back holding the uri's previous handler, for the caller to end unlocked.
    void Publish(const Lock& lock, const std::string& uri, std::shared_ptr<WebHandler>& handler);

    std::shared_ptr<WebHandler> FindServed(const std::string& uri) const;
    std::shared_ptr<WebSocketHandler> FindWebSocket(const std::string& uri) const;
    Routes RoutesSnapshot() const;
    WebSockets WebSocketsSnapshot() const;
    std::string DocumentRoot() const;

    std::unique_ptr<IServerResponse> Home(IConnection& connection);
    std::unique_ptr<IServerResponse> Civet(IConnection& connection);
    std::ostream& PrintHandler(std::ostream& os, int port, const std::string& uri,
                               const CivetWebSocketHandler& handler) const;
    // /exit runs on a civetweb worker, which the stop waits for: another thread stops.
    void RequestStop();
    void JoinStopper();

    Oru::DevireController::Communication::ResponseFactory& _factory;
    Oru::Wy::Core::ILogger* _logger;
    Oru::Wy::Core::Version _libraryVersion;
    Oru::Wy::Core::Version _civetVersion;
    const std::string _listeningAddress;
    CivetCallbacks _callbacks;

    // Guards _civet, _generation, _routes, _served, _routeSlots, _webSockets,
    // _webSocketSlots and _documentRoot: workers read and change routes while the
    // owner does. Never held while civetweb is closed or while civetweb may wait
    // for a running request, since those wait for workers that may wait for it.
    mutable std::mutex _mutex;
    std::unique_ptr<CivetServer> _civet;
    unsigned _generation = 1;
    // Shared with the requests and connections that run on a handler, so that
    // a handler replaced or removed meanwhile lives until they end.
    Routes _routes;
    WebSockets _webSockets;
    // What each uri's slot hands civetweb's requests to: the route table's
    // handler, or one registered directly through AddHandler (not owned).
    Routes _served;
    // civetweb keeps raw pointers to these: one per uri ever registered, kept
    // until civetweb is closed, each forwarding to the uri's current handler.
    std::map<std::string, std::unique_ptr<RouteSlot>> _routeSlots;
    std::map<std::string, std::unique_ptr<WebSocketSlot>> _webSocketSlots;
    std::string _documentRoot;

    // Serialises Initialize and Stop, including a stop handed to _stopper.
    std::mutex _lifecycleMutex;

    // Guards _stopper.
    std::mutex _stopMutex;
    std::thread _stopper;
    std::atomic<bool> _stopperDone{false};

    mutable std::once_flag _ipOnce;
    mutable std::string _ipText;
};
