// The test driver: registering and removing the event socket and the input routes, and pushing buttons documents.
#include "Oru/DevireController/TestDriver/TestDriver.h"

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Features/ButtonsFeature.h"
#include "Oru/DevireController/Module.h"
#include "Oru/DevireController/TestDriver/Operations/ButtonsPrinter.h"
#include "Oru/DevireController/Web/Request.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"
#include "Oru/Wy/Core/Network/IWebSocketSender.h"

#include <sstream>

namespace Oru::DevireController {

namespace {

// Connects the controller's test routes to a web server: a web socket that clients listen on, and
// the input routes of _operation. Initialize registers both under _prefix and Finalize takes both
// away; _finalized makes a repeated Finalize do nothing until the next Initialize. ButtonsUpdated
// sends its document to the same URI that StartWebSocket registers, so both build it from _prefix
// and EventsUri. Data sent by clients is logged and otherwise ignored.
const char* const EventsUri = "/events";
const char* const InputUri = "/input";

} // namespace

TestDriver::TestDriver(Communication::IWebServer& server, Communication::ResponseFactory& factory,
                       IModules& modules, ILogger* logger)
    : _server(server),
      _responseFactory(factory),
      _modules(modules),
      _logger(logger),
      _prefix("/controller"),
      _operation(_logger, _responseFactory, _modules)
{
}

TestDriver::~TestDriver()
{
    // An exception leaving a destructor would end the program, so a std::exception from Finalize
    // is only logged. After an explicit Finalize this call returns at its first check.
    try {
        Finalize();
    } catch (const std::exception& e) {
        ORU_LOG_ERROR(_logger, "TestDriver::~TestDriver " << e.what());
    }
}

void TestDriver::Initialize()
{
    ORU_LOG_TRACE(_logger, "TestDriver::Initializing");
    // Rearms Finalize: after a stop and a new start, the next Finalize has to take the routes away
    // again.
    _finalized = false;
    StartWebSocket();
    // An empty weak handle is expired: not owned by a shared handle.
    if (!weak_from_this().expired())
        _operation.SetOwner(weak_from_this());
    _operation.AddRoutes(_server, _prefix + InputUri);
    ORU_LOG_DEBUG(_logger, "TestDriver::Initialized");
}

void TestDriver::StartWebSocket()
{
    const std::string uri = _prefix + EventsUri;
    if (_server.HasWebSocket(uri.c_str()))
        return;
    // The handler keeps a weak handle, because a shared one stored in the server would keep the
    // driver alive for as long as the route exists.
    const std::weak_ptr<TestDriver> owner = weak_from_this();
    if (owner.expired()) {
        _server.AddWebSocketHandler(uri, [this](Communication::IConnection& connection, int bits, char* data,
                                                std::size_t length) {
            return OnClientData(connection, bits, data, length);
        });
        return;
    }
    // A client may stay connected to the handler after the test driver is gone.
    _server.AddWebSocketHandler(
        uri, [owner](Communication::IConnection& connection, int bits, char* data, std::size_t length) {
            const std::shared_ptr<TestDriver> held = owner.lock();
            return !held || held->OnClientData(connection, bits, data, length);
        });
}

bool TestDriver::OnClientData(Communication::IConnection& connection, int /*bits*/, char* /*data*/,
                              std::size_t length)
{
    const Communication::RequestInfo& info = Communication::GetInfo(connection);
    ORU_LOG_DEBUG(_logger, "OnClientData " << info.remote_addr << ' ' << length << " bytes");
    return true;
}

void TestDriver::Finalize()
{
    // exchange sets the flag and returns its old value in one step, so when two threads finalize
    // at once only one of them removes the routes.
    if (_finalized.exchange(true))
        return;
    ORU_LOG_DEBUG(_logger, "TestDriver::Finalizing");
    _server.RemoveWebSocketHandler(_prefix + EventsUri);
    _operation.Remove(_server, _prefix + InputUri);
    ORU_LOG_DEBUG(_logger, "TestDriver::Finalized");
}

void TestDriver::ButtonsUpdated(const Module& module)
{
    if (!module.Has<Features::ButtonsFeature>())
        return;
    ButtonPrinter printer = _printer;
    ButtonsPrinter buttons(_modules, printer);
    std::ostringstream document;
    buttons.LogAll(document, module, true);
    _server.WebSocket().Send(_prefix + EventsUri, document.str());
}

} // namespace Oru::DevireController
