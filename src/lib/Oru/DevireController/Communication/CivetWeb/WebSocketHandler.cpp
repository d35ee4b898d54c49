// Web-socket clients and broadcasts over civetweb.
#include "Oru/DevireController/Communication/CivetWeb/WebSocketHandler.h"

#include "Oru/Wy/Core/Exception.h"
#include "Oru/Wy/Core/Logging/LogMacros.h"

#include <civetweb.h>

#include <algorithm>
#include <cstring>

namespace Oru::DevireController::Communication {

namespace {
const char* RemoteAddress(const IConnection* connection)
{
    // A connection without request info yields an empty string, so the trace lines can stream the
    // result unchecked.
    const RequestInfo* info = mg_get_request_info(connection);
    return info == nullptr ? "" : info->remote_addr;
}
} // namespace

WebSocketHandler::WebSocketHandler(Oru::Wy::Core::ILogger* logger, WebSocketDataCallback callback)
    : _logger(logger), _callback(std::move(callback))
{
    ORU_LOG_TRACE(_logger, "WS created");
}

WebSocketHandler::~WebSocketHandler()
{
    ORU_LOG_TRACE(_logger, "WS destructed");
}

// Returning true lets the handshake go on. The client is not listed yet: it joins the broadcasts
// in handleReadyState, once frames can be written to it.
bool WebSocketHandler::handleConnection(Server*, const IConnection* connection)
{
    PRECONDITION(connection);
    ORU_LOG_TRACE(_logger, "WS connected " << RemoteAddress(connection));
    return true;
}

void WebSocketHandler::handleReadyState(Server*, IConnection* connection)
{
    PRECONDITION(connection);
    {
        // Held from the greeting to the insertion: a broadcast waits, so that it
        // reaches every client that has seen the greeting, and only after it.
        Oru::Wy::Core::MutexLock lock(_mutex);
        // A client whose greeting fails with a negative result is never listed, so no broadcast
        // reaches it.
        if (mg_websocket_write(connection, MG_WEBSOCKET_OPCODE_TEXT, Greeting, std::strlen(Greeting)) < 0)
            return;
        _connections.push_back(connection);
    }
    ORU_LOG_TRACE(_logger, "WS ready " << RemoteAddress(connection));
}

// The result tells civetweb whether to keep the connection open, so without a callback the data is
// dropped and the client stays. The callback runs without _mutex and may therefore call Send.
bool WebSocketHandler::handleData(Server*, IConnection* connection, int bits, char* data, size_t length)
{
    if (connection == nullptr || !_callback)
        return true;
    return _callback(*connection, bits, data, length);
}

void WebSocketHandler::handleClose(Server*, const IConnection* connection)
{
    PRECONDITION(connection);
    {
        // Waits for a running broadcast to end; afterwards no Send can reach this pointer, which
        // civetweb is about to invalidate.
        Oru::Wy::Core::MutexLock lock(_mutex);
        const auto found = std::find(_connections.begin(), _connections.end(), connection);
        // The connection is missing here if its greeting failed or CloseClients has already
        // emptied the list.
        if (found != _connections.end())
            _connections.erase(found);
    }
    ORU_LOG_TRACE(_logger, "WS close " << RemoteAddress(connection));
}

void WebSocketHandler::Send(int opcode, const char* data, size_t length)
{
    // Held across all writes so that handleClose cannot finish while a listed connection is in
    // use. One slow client thus delays the others.
    Oru::Wy::Core::MutexLock lock(_mutex);
    for (IConnection* connection : _connections)
        mg_websocket_write(connection, opcode, data, length);
}

void WebSocketHandler::Send(const std::string& text)
{
    Send(MG_WEBSOCKET_OPCODE_TEXT, text.data(), text.size());
}

void WebSocketHandler::SendBinary(const void* data, size_t length)
{
    Send(MG_WEBSOCKET_OPCODE_BINARY, static_cast<const char*>(data), length);
}

void WebSocketHandler::Ping()
{
    Send(MG_WEBSOCKET_OPCODE_PING, "", 0);
}

// The status goes out high byte first: 0x03E9 is 3 * 256 + 233 = 1001.
void WebSocketHandler::CloseClients()
{
    // Status 1001, going away.
    const char status[] = {'\x03', '\xE9'};
    std::vector<IConnection*> closed;
    {
        Oru::Wy::Core::MutexLock lock(_mutex);
        // Emptying the list under the same lock as the writes keeps later broadcasts from
        // following the close frame.
        closed.swap(_connections);
        for (IConnection* connection : closed)
            mg_websocket_write(connection, MG_WEBSOCKET_OPCODE_CONNECTION_CLOSE, status, sizeof(status));
    }
    // Only the count is read here, as the pointers may be stale once the lock is released.
    ORU_LOG_TRACE(_logger, "WS closing " << closed.size() << " clients");
}

} // namespace Oru::DevireController::Communication
