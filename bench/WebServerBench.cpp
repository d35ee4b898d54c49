// Requests per second of one JSON route of the web server against a bare civetweb
// handler that writes the same bytes, both driven by the same loopback client loop.
#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"

#include "support/LoopbackHttpClient.h"

#include <CivetServer.h>
#include <civetweb.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace Oru::DevireController::Communication;

namespace {

const std::string Body = "{\n\"_type\": \"Version\",\n\"version\": \"1.0.0.0\"\n}\n";
const std::string Request = "GET /json HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";

// The same answer as the server's JSON route, written straight onto the connection.
class BareHandler : public CivetHandler
{
public:
    bool handleGet(CivetServer*, mg_connection* connection) override
    {
        mg_printf(connection, "HTTP/1.1 %d %s\r\n", 200, "OK");
        mg_printf(connection, "Content-Type: %s\r\n", "application/json");
        mg_printf(connection, "Connection: close\r\n");
        mg_printf(connection, "Content-Length: %d\r\n\r\n", static_cast<int>(Body.size()));
        mg_write(connection, Body.data(), Body.size());
        return true;
    }
};

struct Servers
{
    Servers()
        : server(IWebServer::Create(factory, nullptr, "127.0.0.1")),
          bare(std::vector<std::string>{"listening_ports", "127.0.0.1:0", "enable_keep_alive", "yes",
                                        "request_timeout_ms", "30000", "keep_alive_timeout_ms", "5000",
                                        "tcp_nodelay", "1"})
    {
        server->Initialize(0, "");
        server->AddGetHandler("/json", [this](IConnection& connection) {
            return factory.CreateJsonSuccess(connection, Body);
        });
        bare.addHandler("/json", handler);
    }

    ResponseFactory factory;
    std::unique_ptr<IWebServer> server;
    BareHandler handler;
    CivetServer bare;
};

Servers& GetServers()
{
    static Servers servers;
    return servers;
}

void RunRequests(benchmark::State& state, int port)
{
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string answer = Oru::Testing::HttpExchange(port, Request);
        bytes += answer.size();
        if (answer.size() < Body.size()) {
            state.SkipWithError("short answer");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_WebServerJsonRoute(benchmark::State& state)
{
    RunRequests(state, GetServers().server->GetPort());
}

void BM_BareCivetwebHandler(benchmark::State& state)
{
    RunRequests(state, GetServers().bare.getListeningPorts().front());
}

} // namespace

BENCHMARK(BM_BareCivetwebHandler)->UseRealTime();
BENCHMARK(BM_WebServerJsonRoute)->UseRealTime();
