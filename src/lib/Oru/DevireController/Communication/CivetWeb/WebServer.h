// The web server over civetweb: route and web-socket tables, merging, default routes and listings.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/WebHandler.h"
#include "Oru/Wy/Core/System/Mutex.h"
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
    using Routes = std::map<std::string, std::shared_ptr<WebHandler>>;
    using WebSockets = std::map<std::string, std::shared_ptr<WebSocketHandler>>;

    // `handler` serves one method; a uri that has a route already gets the merge of both.
    void SetHandler(const std::string& uri, std::unique_ptr<WebHandler> handler) ORU_EXCLUDES(_mutex);
    void ComposeHandler(const std::string& uri, const WebHandler& stored, const WebHandler& handler)
        ORU_REQUIRES(_mutex);
    // Registers the uri's slot with civetweb once per civetweb server.
    void RegisterSlot(const std::string& uri) ORU_REQUIRES(_mutex);
    // Stores and serves the handler; `handler` comes
    // back holding the uri's previous handler, for the caller to end unlocked.
    void Publish(const std::string& uri, std::shared_ptr<WebHandler>& handler) ORU_REQUIRES(_mutex);

    std::shared_ptr<WebHandler> FindServed(const std::string& uri) const ORU_EXCLUDES(_mutex);
    std::shared_ptr<WebSocketHandler> FindWebSocket(const std::string& uri) const ORU_EXCLUDES(_mutex);
    Routes RoutesSnapshot() const ORU_EXCLUDES(_mutex);
    WebSockets WebSocketsSnapshot() const ORU_EXCLUDES(_mutex);
    std::string DocumentRoot() const ORU_EXCLUDES(_mutex);

    // civetweb's first look at every request: a path below the document root
    // that meets a symbolic link is answered 404 before civetweb serves it.
    static int BeginRequest(IConnection* connection);
    // Whether `uri` names no route and, below the document root, meets a link
    // (the index files of a folder included) or leaves the root.
    bool LeadsThroughLink(const std::string& uri) const ORU_EXCLUDES(_mutex);
    bool IsRouted(const std::string& uri) const ORU_EXCLUDES(_mutex);

    std::unique_ptr<IServerResponse> Home(IConnection& connection);
    std::unique_ptr<IServerResponse> Civet(IConnection& connection);
    std::ostream& PrintHandler(std::ostream& os, int port, const std::string& uri,
                               const CivetWebSocketHandler& handler) const;
    // /exit runs on a civetweb worker, which the stop waits for: another thread stops.
    void RequestStop() ORU_EXCLUDES(_stopMutex);
    void JoinStopper() ORU_EXCLUDES(_stopMutex);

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
    mutable Oru::Wy::Core::Mutex _mutex;
    std::unique_ptr<CivetServer> _civet ORU_GUARDED_BY(_mutex);
    unsigned _generation ORU_GUARDED_BY(_mutex) = 1;
    // Shared with the requests and connections that run on a handler, so that
    // a handler replaced or removed meanwhile lives until they end.
    Routes _routes ORU_GUARDED_BY(_mutex);
    WebSockets _webSockets ORU_GUARDED_BY(_mutex);
    // What each uri's slot hands civetweb's requests to: the route table's
    // handler, or one registered directly through AddHandler (not owned).
    Routes _served ORU_GUARDED_BY(_mutex);
    // civetweb keeps raw pointers to these: one per uri ever registered, kept
    // until civetweb is closed, each forwarding to the uri's current handler.
    std::map<std::string, std::unique_ptr<RouteSlot>> _routeSlots ORU_GUARDED_BY(_mutex);
    std::map<std::string, std::unique_ptr<WebSocketSlot>> _webSocketSlots ORU_GUARDED_BY(_mutex);
    std::string _documentRoot ORU_GUARDED_BY(_mutex);

    // Guards no data: serialises Initialize and Stop (the owner's and the one
    // handed to _stopper), so that a civetweb server is never started and
    // closed at once. Taken before _mutex.
    Oru::Wy::Core::Mutex _lifecycleMutex ORU_ACQUIRED_BEFORE(_mutex);

    // Guards _stopper, which a worker's /exit starts while the owner joins it.
    Oru::Wy::Core::Mutex _stopMutex;
    std::thread _stopper ORU_GUARDED_BY(_stopMutex);
    // Atomic: the stopper thread sets it when its stop is over; RequestStop
    // reads it on a worker to tell a finished stopper from one still running.
    std::atomic<bool> _stopperDone{false};

    // Filled once through std::call_once by the first GetIpString, on any thread.
    mutable std::once_flag _ipOnce;
    mutable std::string _ipText;
};
