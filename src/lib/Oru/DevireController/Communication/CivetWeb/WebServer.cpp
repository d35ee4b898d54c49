// The web server over civetweb.
#include "Oru/DevireController/Communication/CivetWeb/WebServer.h"

#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"
#include "Oru/DevireController/Communication/CivetWeb/Tag.h"
#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/ExceptionLogger.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Network/INetworkCards.h"

#include "Oru/DevireController/Web/OpenBeneath.h"

#include <arpa/inet.h>
#include <civetweb.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <sstream>
#include <thread>
#include <vector>

using Oru::DevireController::Communication::IConnection;
using Oru::DevireController::Communication::IServerResponse;
using Oru::DevireController::Communication::WebGetHandler;
using Oru::DevireController::Communication::WebHandler;
using Oru::DevireController::Communication::WebHandlerComposite;
using Oru::DevireController::Communication::WebPatchHandler;
using Oru::DevireController::Communication::WebSocketHandler;
using Oru::Wy::Core::MutexLock;

const char* DefaultWebDirectory = "/tmp";

namespace {

// Where a connection reaches a server listening on `address` (every address when empty).
bool LocalEndPoint(const std::string& address, int port, sockaddr_in& endPoint)
{
    endPoint = {};
    endPoint.sin_family = AF_INET;
    endPoint.sin_port = htons(static_cast<uint16_t>(port));
    const std::string host = address.empty() || address == "0.0.0.0" ? "127.0.0.1" : address;
    return inet_pton(AF_INET, host.c_str(), &endPoint.sin_addr) == 1;
}

// Closes a civetweb server and returns once its threads have ended. Its accept
// loop looks at the stop flag only between polls of two seconds: a thread of
// its own connects to the listening ports while the close runs, so that the
// loop sees the stop at once.
void Close(CivetServer& civet, const std::string& address)
{
    std::vector<sockaddr_in> endPoints;
    for (const int port : civet.getListeningPorts()) {
        sockaddr_in endPoint{};
        if (port > 0 && LocalEndPoint(address, port, endPoint))
            endPoints.push_back(endPoint);
    }
    std::atomic<bool> closed{false};
    std::thread waker([&closed, &endPoints] {
        while (!closed.load()) {
            for (const sockaddr_in& endPoint : endPoints) {
                const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
                if (fd < 0)
                    continue;
                (void)connect(fd, reinterpret_cast<const sockaddr*>(&endPoint), sizeof endPoint);
                close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    civet.close();
    closed = true;
    waker.join();
}

// Runs an action once the answer has been written: civetweb drops the writes of
// a server that is stopping, so /exit asks for the stop only after its answer.
class ThenResponse : public IServerResponse
{
public:
    ThenResponse(std::unique_ptr<IServerResponse> response, std::function<void()> then)
        : _response(std::move(response)), _then(std::move(then))
    {
    }
    int Send() override
    {
        const int written = _response->Send();
        _then();
        return written;
    }

private:
    std::unique_ptr<IServerResponse> _response;
    std::function<void()> _then;
};

} // namespace

namespace Oru::DevireController::Communication {

std::unique_ptr<IWebServer> IWebServer::Create(Communication::ResponseFactory& factory,
                                               Oru::Wy::Core::ILogger* logger, std::string listeningAddress)
{
    return std::make_unique<::WebServer>(factory, logger, std::move(listeningAddress));
}

} // namespace Oru::DevireController::Communication

// Forwards civetweb's calls for one uri to the uri's current handler, which the
// request holds while it runs. A uri without a route is left to civetweb.
class WebServer::RouteSlot : public CivetHandler
{
public:
    RouteSlot(const WebServer& server, std::string uri) : _server(server), _uri(std::move(uri)) {}

    // The civetweb server this slot is registered with; guarded by the server's mutex.
    unsigned generation = 0;

    using CivetHandler::handleDelete;
    using CivetHandler::handleGet;
    using CivetHandler::handleHead;
    using CivetHandler::handleOptions;
    using CivetHandler::handlePatch;
    using CivetHandler::handlePost;
    using CivetHandler::handlePut;

    bool handleGet(CivetServer* s, mg_connection* c) override { return Forward(&CivetHandler::handleGet, s, c); }
    bool handlePost(CivetServer* s, mg_connection* c) override { return Forward(&CivetHandler::handlePost, s, c); }
    bool handleHead(CivetServer* s, mg_connection* c) override { return Forward(&CivetHandler::handleHead, s, c); }
    bool handlePut(CivetServer* s, mg_connection* c) override { return Forward(&CivetHandler::handlePut, s, c); }
    bool handleDelete(CivetServer* s, mg_connection* c) override
    {
        return Forward(&CivetHandler::handleDelete, s, c);
    }
    bool handleOptions(CivetServer* s, mg_connection* c) override
    {
        return Forward(&CivetHandler::handleOptions, s, c);
    }
    bool handlePatch(CivetServer* s, mg_connection* c) override { return Forward(&CivetHandler::handlePatch, s, c); }

private:
    // Calls `method` on the handler the uri serves now, if any.
    bool Forward(bool (CivetHandler::*method)(CivetServer*, mg_connection*), CivetServer* s, mg_connection* c)
    {
        const auto h = _server.FindServed(_uri);
        return h && ((*h).*method)(s, c);
    }

    const WebServer& _server;
    const std::string _uri;
};

// Forwards civetweb's calls for one web-socket uri. A connection is bound to the
// handler that greeted it: the connection's user data owns a share of that
// handler until the close event, so a replaced handler outlives its clients.
class WebServer::WebSocketSlot : public CivetWebSocketHandler
{
public:
    WebSocketSlot(const WebServer& server, std::string uri) : _server(server), _uri(std::move(uri)) {}

    bool handleConnection(CivetServer* s, const mg_connection* c) override
    {
        const auto h = _server.FindWebSocket(_uri);
        return h && h->handleConnection(s, c);
    }

    void handleReadyState(CivetServer* s, mg_connection* c) override
    {
        const auto h = _server.FindWebSocket(_uri);
        if (!h)
            return;
        mg_set_user_connection_data(c, new std::shared_ptr<WebSocketHandler>(h));
        h->handleReadyState(s, c);
    }

    bool handleData(CivetServer* s, mg_connection* c, int bits, char* data, size_t length) override
    {
        auto* owner = Owner(c);
        if (owner == nullptr)
            return true;
        try {
            return (*owner)->handleData(s, c, bits, data, length);
        } catch (...) {
            // Nothing may unwind into civetweb: the failing client is disconnected.
            if (_server._logger != nullptr)
                Oru::Wy::Core::ExceptionLogger::LogStack(*_server._logger, std::current_exception(), __FILE__,
                                                         __LINE__);
            return false;
        }
    }

    void handleClose(CivetServer* s, const mg_connection* c) override
    {
        std::unique_ptr<std::shared_ptr<WebSocketHandler>> owner(Owner(c));
        mg_set_user_connection_data(c, nullptr);
        if (owner)
            (*owner)->handleClose(s, c);
    }

private:
    static std::shared_ptr<WebSocketHandler>* Owner(const mg_connection* c)
    {
        return static_cast<std::shared_ptr<WebSocketHandler>*>(mg_get_user_connection_data(c));
    }

    const WebServer& _server;
    const std::string _uri;
};

WebServer::WebServer(Oru::DevireController::Communication::ResponseFactory& factory,
                     Oru::Wy::Core::ILogger* logger, std::string listeningAddress)
    : _factory(factory), _logger(logger), _libraryVersion(1, 0, 0, 0), _civetVersion(1, 13, 0, 0),
      _listeningAddress(std::move(listeningAddress))
{
    _callbacks.begin_request = &WebServer::BeginRequest;
    ORU_LOG_TRACE(_logger, "WebServer::constructor");
}

WebServer::~WebServer()
{
    JoinStopper();
    Stop();
    // A worker may have asked for a stop while the one above closed civetweb.
    JoinStopper();
}

WebSocketHandler& WebServer::WebSocket(const std::string& uri)
{
    const auto handler = FindWebSocket(uri);
    PRECONDITION(handler, "no web socket " + uri);
    // The table keeps it alive until the route is removed or replaced.
    return *handler;
}

int WebServer::GetPort() const
{
    MutexLock lock(_mutex);
    if (!_civet)
        return 0;
    const std::vector<int> ports = _civet->getListeningPorts();
    return ports.empty() ? 0 : ports.front();
}

const char* WebServer::GetIpString() const
{
    std::call_once(_ipOnce, [this] {
        // A server bound to one address is reachable there only; on every address, at the primary card's.
        if (!_listeningAddress.empty() && _listeningAddress != "0.0.0.0") {
            _ipText = _listeningAddress;
            return;
        }
        const auto cards = Oru::Wy::Core::INetworkCards::Create();
        PRECONDITION(cards, "no network card");
        _ipText = cards->GetPrimaryIp().ToString();
    });
    return _ipText.c_str();
}

bool WebServer::HasUri(const char* uri) const
{
    return HasCommand(uri) || HasWebSocket(uri);
}

bool WebServer::HasCommand(const char* uri) const
{
    if (uri == nullptr)
        return false;
    MutexLock lock(_mutex);
    return _routes.count(uri) != 0;
}

bool WebServer::HasWebSocket(const char* uri) const
{
    if (uri == nullptr)
        return false;
    MutexLock lock(_mutex);
    return _webSockets.count(uri) != 0;
}

void WebServer::AddDefaultRoutes()
{
    // Filled now so that the workers only read it.
    GetIpString();
    AddGetHandler("/exit", [this](IConnection& connection) -> std::unique_ptr<IServerResponse> {
        return std::make_unique<ThenResponse>(
            _factory.CreateSuccess(connection, std::string_view("Bye!"), "text/plain"), [this] { RequestStop(); });
    });
    AddGetHandler("/routes", [this](IConnection& connection) {
        std::ostringstream os;
        PrintRoutes(os);
        return _factory.CreateSuccess(connection, static_cast<std::ostream&>(os), "text/plain");
    });
    AddGetHandler("/home", [this](IConnection& connection) { return Home(connection); });
    AddGetHandler("/civet", [this](IConnection& connection) { return Civet(connection); });
}

std::ostream& WebServer::PrintHandler(std::ostream& os, int port, const std::string& uri,
                                      const WebHandler& handler) const
{
    return handler.Print(os, GetIpString(), port, uri);
}

std::ostream& WebServer::PrintHandler(std::ostream& os, int port, const std::string& uri,
                                      const CivetWebSocketHandler&) const
{
    return os << "WebSocket ws://" << GetIpString() << ':' << port << uri;
}

std::ostream& WebServer::PrintWebSocketRoutes(std::ostream& os) const
{
    const int port = GetPort();
    if (port == 0)
        return os << "no port";
    for (const auto& [uri, handler] : WebSocketsSnapshot())
        PrintHandler(os, port, uri, static_cast<const CivetWebSocketHandler&>(*handler)) << "\n";
    return os;
}

std::ostream& WebServer::PrintRoutes(std::ostream& os) const
{
    const int port = GetPort();
    if (port == 0)
        return os << "no port";
    os << "Browse files at http://" << GetIpString() << ':' << port << ' ' << DocumentRoot() << std::endl;
    for (const auto& [uri, handler] : RoutesSnapshot())
        PrintHandler(os, port, uri, *handler) << "\n";
    return PrintWebSocketRoutes(os);
}

void WebServer::Initialize(int port, std::string documentRoot)
{
    MutexLock lifecycle(_lifecycleMutex);
    if (documentRoot == "/")
        documentRoot = DefaultWebDirectory == nullptr ? "" : DefaultWebDirectory;
    {
        MutexLock lock(_mutex);
        _documentRoot = documentRoot;
    }
    if (!documentRoot.empty())
        ORU_LOG_TRACE(_logger, "Http browsing to local directory " << documentRoot);

    std::vector<std::string> options;
    // civetweb takes an empty root as the file system's root: without one it serves no files.
    if (!documentRoot.empty())
        options.insert(options.end(), {"document_root", documentRoot});
    const std::string portText = std::to_string(port);
    options.insert(options.end(),
                   {"listening_ports", _listeningAddress.empty() ? portText : _listeningAddress + ":" + portText,
                    "enable_keep_alive", "yes", "request_timeout_ms", "10000", "keep_alive_timeout_ms", "5000",
                    // Files below the root are served, never executed: "$" matches no file name.
                    "cgi_pattern", "$", "ssi_pattern", "$",
                    // Without it every web-socket message waits for the delayed acknowledgement.
                    "tcp_nodelay", "1"});
    // Each connection holds a worker while it lasts, a web-socket client for
    // its whole life: enough workers that a hundred idle or slow clients
    // leave room for the requests that matter, and slow headers and bodies
    // time out sooner (request_timeout_ms above). Web-socket clients keep their time-out.
    options.insert(options.end(), {"num_threads", "128", "websocket_timeout_ms", "30000"});

    // The server itself is civetweb's user context: BeginRequest finds it there.
    auto civet = std::make_unique<CivetServer>(options, &_callbacks, this);
    std::unique_ptr<CivetServer> previous;
    {
        MutexLock lock(_mutex);
        previous = std::move(_civet);
        _civet = std::move(civet);
        // The new server knows none of the slots.
        ++_generation;
    }
    // Closed outside the lock: closing waits for workers that may need it.
    if (previous)
        Close(*previous, _listeningAddress);
    previous.reset();
}

void WebServer::RemoveHandler(const std::string& uri)
{
    std::shared_ptr<WebHandler> retired;
    MutexLock lock(_mutex);
    // Its slot stays registered and leaves the uri's requests to civetweb.
    _served.erase(uri);
    const auto found = _routes.find(uri);
    if (found == _routes.end())
        return;
    retired = std::move(found->second);
    _routes.erase(found);
}

void WebServer::AddHandler(const std::string& uri, WebHandler& handler)
{
    std::shared_ptr<WebHandler> retired;
    MutexLock lock(_mutex);
    RegisterSlot(uri);
    // Not owned: the caller keeps the handler alive while it is registered.
    retired = std::shared_ptr<WebHandler>(&handler, [](WebHandler*) {});
    _served[uri].swap(retired);
}

void WebServer::AddHandlers(const std::string& uri, WebHandlerCallback&& get, WebHandlerCallback&& patch,
                            WebHandlerCallback&& post)
{
    // Holds the replaced handler after Publish; it ends after the lock is released.
    std::shared_ptr<WebHandler> handler =
        std::make_shared<WebHandlerComposite>(get, std::move(patch), std::move(post));
    MutexLock lock(_mutex);
    Publish(uri, handler);
}

void WebServer::AddGetPatchHandler(const std::string& uri, WebHandlerCallback&& get, WebHandlerCallback&& patch)
{
    AddHandlers(uri, std::move(get), std::move(patch), WebHandlerCallback());
}

void WebServer::AddGetHandler(const std::string& uri, WebHandlerCallback&& callback)
{
    SetHandler(uri, std::make_unique<WebGetHandler>(callback));
}

void WebServer::AddPostHandler(const std::string& uri, WebHandlerCallback&& callback)
{
    SetHandler(uri, std::make_unique<Oru::DevireController::Communication::WebPostHandler>(callback));
}

void WebServer::AddPatchHandler(const std::string& uri, WebHandlerCallback&& callback)
{
    SetHandler(uri, std::make_unique<WebPatchHandler>(callback));
}

void WebServer::RemoveWebSocketHandler(const std::string& uri)
{
    std::shared_ptr<WebSocketHandler> retired;
    {
        MutexLock lock(_mutex);
        if (_civet)
            _civet->removeWebSocketHandler(uri);
        const auto found = _webSockets.find(uri);
        if (found == _webSockets.end())
            return;
        retired = std::move(found->second);
        _webSockets.erase(found);
    }
    // Its clients would get nothing more: a close frame tells them to reconnect.
    retired->CloseClients();
}

void WebServer::AddWebSocketHandler(const std::string& uri, WebSocketDataCallback&& callback)
{
    // Declared before the lock: a refused or replaced handler ends after it is released.
    std::shared_ptr<WebSocketHandler> handler = std::make_shared<WebSocketHandler>(_logger, std::move(callback));
    PRECONDITION(!uri.empty() && uri[0] == '/');
    MutexLock lock(_mutex);
    PRECONDITION(_civet);
    auto& slot = _webSocketSlots[uri];
    if (!slot)
        slot = std::make_unique<WebSocketSlot>(*this, uri);
    _civet->addWebSocketHandler(uri, slot.get());
    _webSockets[uri].swap(handler);
}

void WebServer::Run()
{
    bool initialized = false;
    {
        MutexLock lock(_mutex);
        initialized = _civet != nullptr;
    }
    if (!initialized)
        Initialize(DefaultPort, "");
    ORU_LOG_TRACE(_logger, "WebServer::Run");
}

void WebServer::Stop()
{
    MutexLock lifecycle(_lifecycleMutex);
    std::unique_ptr<CivetServer> civet;
    {
        MutexLock lock(_mutex);
        civet = std::move(_civet);
    }
    if (civet) {
        ORU_LOG_INFO(_logger, "WebServer::Stopping");
        // Returns once civetweb's threads have ended: no request or client remains.
        Close(*civet, _listeningAddress);
        civet.reset();
        ORU_LOG_INFO(_logger, "WebServer::Stopped");
    }
    Routes routes;
    Routes served;
    WebSockets webSockets;
    std::map<std::string, std::unique_ptr<RouteSlot>> routeSlots;
    std::map<std::string, std::unique_ptr<WebSocketSlot>> webSocketSlots;
    {
        MutexLock lock(_mutex);
        routes.swap(_routes);
        served.swap(_served);
        webSockets.swap(_webSockets);
        routeSlots.swap(_routeSlots);
        webSocketSlots.swap(_webSocketSlots);
    }
    // The handlers end here, outside the lock.
}

void WebServer::Send(const std::string& route, const std::string& message)
{
    if (const auto handler = FindWebSocket(route))
        handler->Send(message);
}

void WebServer::SetHandler(const std::string& uri, std::unique_ptr<WebHandler> handler)
{
    PRECONDITION(!uri.empty() && uri[0] == '/');
    // Declared before the lock, like the parameter: handlers that are replaced or
    // dropped end after the lock is released.
    std::shared_ptr<WebHandler> stored;
    MutexLock lock(_mutex);
    const auto found = _routes.find(uri);
    if (found == _routes.end()) {
        stored = std::move(handler);
        Publish(uri, stored);
        return;
    }
    stored = found->second;
    ComposeHandler(uri, *stored, *handler);
}

void WebServer::ComposeHandler(const std::string& uri, const WebHandler& stored, const WebHandler& handler)
{
    const WebHandlerCallback* get = nullptr;
    if (const auto* g = dynamic_cast<const WebGetHandler*>(&handler))
        get = &g->GetCallback();
    else if (const auto* g = dynamic_cast<const WebGetHandler*>(&stored))
        get = &g->GetCallback();
    // A stored composite's PATCH is not taken: a new PATCH replaces it, anything else leaves it.
    const WebHandlerCallback* patch = nullptr;
    if (const auto* p = dynamic_cast<const WebPatchHandler*>(&handler))
        patch = &p->PatchCallback();
    else if (const auto* p = dynamic_cast<const WebPatchHandler*>(&stored))
        patch = &p->PatchCallback();

    PRECONDITION(get);
    if (patch == nullptr)
        return; // A second GET, or GET and POST: the stored handler stays.
    // The callbacks are copied while both handlers still exist.
    std::shared_ptr<WebHandler> composite =
        std::make_shared<WebHandlerComposite>(*get, WebHandlerCallback(*patch), WebHandlerCallback());
    Publish(uri, composite);
}

void WebServer::RegisterSlot(const std::string& uri)
{
    PRECONDITION(_civet);
    auto& slot = _routeSlots[uri];
    if (!slot)
        slot = std::make_unique<RouteSlot>(*this, uri);
    // Only a uri new to this civetweb server is registered: civetweb waits for the
    // requests running on a uri before it changes or removes the uri's entry, and
    // such a request may be waiting for the lock held here.
    if (slot->generation != _generation) {
        _civet->addHandler(uri, slot.get());
        slot->generation = _generation;
    }
}

void WebServer::Publish(const std::string& uri, std::shared_ptr<WebHandler>& handler)
{
    RegisterSlot(uri);
    _served[uri] = handler;
    _routes[uri].swap(handler);
}

std::shared_ptr<WebHandler> WebServer::FindServed(const std::string& uri) const
{
    MutexLock lock(_mutex);
    const auto found = _served.find(uri);
    return found == _served.end() ? nullptr : found->second;
}

std::shared_ptr<WebSocketHandler> WebServer::FindWebSocket(const std::string& uri) const
{
    MutexLock lock(_mutex);
    const auto found = _webSockets.find(uri);
    return found == _webSockets.end() ? nullptr : found->second;
}

WebServer::Routes WebServer::RoutesSnapshot() const
{
    MutexLock lock(_mutex);
    return _routes;
}

WebServer::WebSockets WebServer::WebSocketsSnapshot() const
{
    MutexLock lock(_mutex);
    return _webSockets;
}

std::string WebServer::DocumentRoot() const
{
    MutexLock lock(_mutex);
    return _documentRoot;
}

int WebServer::BeginRequest(IConnection* connection)
{
    const auto* civet = static_cast<const CivetServer*>(mg_get_user_data(mg_get_context(connection)));
    const auto* server = civet == nullptr ? nullptr : static_cast<const WebServer*>(civet->getUserContext());
    const mg_request_info* info = mg_get_request_info(connection);
    if (server == nullptr || info == nullptr || info->local_uri == nullptr)
        return 0;
    try {
        if (!server->LeadsThroughLink(info->local_uri))
            return 0;
    } catch (...) {
        // Nothing may unwind into civetweb: the request is refused.
    }
    mg_send_http_error(connection, 404, "%s", "Not Found");
    return 404;
}

bool WebServer::IsRouted(const std::string& uri) const
{
    MutexLock lock(_mutex);
    if (_webSockets.count(uri) != 0)
        return true;
    // civetweb hands a route's handler its uri and every path below it.
    for (const auto& [route, handler] : _served) {
        if (uri.compare(0, route.size(), route) == 0 && (uri.size() == route.size() || uri[route.size()] == '/'))
            return true;
    }
    return false;
}

bool WebServer::LeadsThroughLink(const std::string& uri) const
{
    const std::string root = DocumentRoot();
    if (root.empty() || IsRouted(uri))
        return false;
    // O_PATH opens without reading and, with the O_NOFOLLOW that is added, a final link as itself.
    const std::size_t start = uri.find_first_not_of('/');
    const std::string relative = start == std::string::npos ? std::string() : uri.substr(start);
    const Oru::DevireController::Communication::FileDescriptor opened =
        Oru::DevireController::Communication::OpenBeneath(root, relative, O_PATH);
    if (!opened.IsValid())
        return errno == ELOOP || errno == EXDEV;
    struct stat status{};
    if (::fstat(opened.Get(), &status) != 0)
        return true;
    if (S_ISLNK(status.st_mode))
        return true;
    if (!S_ISDIR(status.st_mode))
        return false;
    // civetweb answers a folder with the first of its index files.
    for (const char* index : {"index.xhtml", "index.html", "index.htm", "index.lp", "index.lsp", "index.lua",
                              "index.cgi", "index.shtml", "index.php"}) {
        if (::fstatat(opened.Get(), index, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode))
            return true;
    }
    return false;
}

std::unique_ptr<IServerResponse> WebServer::Home(IConnection& connection)
{
    std::ostringstream os;
    os << "<!DOCTYPE html><html>\r\n";
    {
        Tag head(os, "head");
        os << "<title>" << "Oru" << "</title>\n";
    }
    os << "<body>\n";
    os << "<h2>Oru Web Server</h2>" << "\r\n"
       << "<p>CivetWeb version " << _civetVersion << "</p>\r\n<p>Oru Library version " << _libraryVersion
       << "</p>\r\n";
    os << "<a href = " << '"' << "http://" << GetIpString() << ':' << GetPort() << '/' << '"' << "</a>"
       << "http ->" << DocumentRoot() << "\r\n";
    os << "<ul>";
    for (const auto& [uri, handler] : RoutesSnapshot())
        os << "<li>" << handler->Method() << "/<a href=" << '"' << uri << '"' << "</a>" << uri.substr(1)
           << "</li>\r\n";
    os << "</ul>\n";
    os << "</body></html>";
    return _factory.CreateHtmlSuccess(connection, os.str());
}

std::unique_ptr<IServerResponse> WebServer::Civet(IConnection& connection)
{
    char buffer[512];
    const uint32_t capacity = sizeof(buffer);
    const int length = mg_get_system_info(buffer, static_cast<int>(capacity));
    if (length < 0)
        return _factory.CreateClientFailure(connection, "ERROR mg_get_system_info", "text/plain", 400);
    // A longer text did not fit and was cut.
    PRECONDITION(static_cast<uint32_t>(length) < capacity);
    return _factory.CreateSuccess(connection, std::string_view(buffer, static_cast<size_t>(length)), "text/plain");
}

void WebServer::RequestStop()
{
    MutexLock lock(_stopMutex);
    if (_stopper.joinable()) {
        if (!_stopperDone)
            return; // A stop is already under way.
        _stopper.join();
    }
    _stopperDone = false;
    _stopper = std::thread([this] {
        Stop();
        _stopperDone = true;
    });
}

void WebServer::JoinStopper()
{
    std::thread stopper;
    {
        MutexLock lock(_stopMutex);
        stopper = std::move(_stopper);
    }
    if (stopper.joinable())
        stopper.join();
}

// civetweb formats the Date and Last-Modified headers of its own answers with
// gmtime, whose one static result its workers share. A program's definition
// comes first in the dynamic symbol lookup (the executables export theirs with
// -rdynamic), so civetweb gets this one, with a result per thread. glibc/ELF-specific.
extern "C" struct tm* gmtime(const time_t* time) noexcept
{
    thread_local struct tm result;
    return gmtime_r(time, &result);
}
