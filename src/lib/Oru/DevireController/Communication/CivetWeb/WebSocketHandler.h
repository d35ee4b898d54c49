// One web-socket route: greets its clients, keeps the list of them and broadcasts to it.
#pragma once

#include "Oru/DevireController/Communication/CivetWeb/CivetTypes.h"
#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Core/System/Mutex.h"

#include <CivetServer.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace Oru::DevireController::Communication {

// Receives a client's frame: the connection, the header bits, the payload and its
// length; false makes civetweb close the connection.
using WebSocketDataCallback = std::function<bool(IConnection&, int, char*, size_t)>;

// civetweb's workers call the handle operations (one worker per open
// connection); any thread may broadcast.
class WebSocketHandler : public CivetWebSocketHandler
{
public:
    static constexpr const char* Greeting = "Devire Websocket ready";

    WebSocketHandler(Oru::Wy::Core::ILogger* logger, WebSocketDataCallback callback);
    ~WebSocketHandler() override;

    // Accepts every connection.
    bool handleConnection(Server* server, const IConnection* connection) override;
    // Greets the client; only a client that received the greeting gets broadcasts.
    void handleReadyState(Server* server, IConnection* connection) override;
    bool handleData(Server* server, IConnection* connection, int bits, char* data, size_t length) override;
    void handleClose(Server* server, const IConnection* connection) override;

    // One frame to every greeted client, in the order they became ready; the
    // results of the writes are not looked at.
    void Send(int opcode, const char* data, size_t length);
    void Send(const std::string& text);
    void SendBinary(const void* data, size_t length);
    void Ping();
    // A close frame ("going away") to every greeted client, which then gets no
    // broadcast more; civetweb ends each connection when the client answers.
    void CloseClients();

private:
    Oru::Wy::Core::ILogger* _logger;
    WebSocketDataCallback _callback;
    // Guards _connections: workers add and remove clients while other threads
    // broadcast. Held during a broadcast so that a closing client is not written
    // to after its close event.
    Oru::Wy::Core::Mutex _mutex;
    std::vector<IConnection*> _connections ORU_GUARDED_BY(_mutex);
};

} // namespace Oru::DevireController::Communication
