// Requests per second of one JSON route of the web server against a bare civetweb
// handler that writes the same bytes, each loaded by several client connections at once.
#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"

#include "support/LoopbackHttpClient.h"

#include <CivetServer.h>
#include <civetweb.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Oru::DevireController::Communication;

namespace {

using Clock = std::chrono::steady_clock;

const std::string Body = "{\n\"_type\": \"Version\",\n\"version\": \"1.0.0.0\"\n}\n";
const std::string Request = "GET /json HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";

// One round of load ends after this time or this many requests in all, whichever comes first.
constexpr std::chrono::milliseconds RoundTime{500};
constexpr uint64_t RoundRequests = 10000;
constexpr int Rounds = 4;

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

struct RoundResult
{
    uint64_t requests = 0;
    uint64_t bytes = 0;
    double seconds = 0;
    bool failed = false;
};

// `connections` client threads, each sending one request per connection (both
// servers close every connection after the answer) until the round's time or
// request count is used up; a refused connection or a wrong answer ends the round.
RoundResult LoadRound(int port, int connections)
{
    std::atomic<bool> go{false};
    std::atomic<bool> failed{false};
    std::atomic<uint64_t> claimed{0};
    std::atomic<uint64_t> answered{0};
    std::atomic<uint64_t> bytes{0};
    Clock::time_point deadline{};
    std::vector<std::thread> clients;
    for (int i = 0; i < connections; ++i) {
        clients.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            uint64_t received = 0;
            while (!failed.load() && Clock::now() < deadline && claimed.fetch_add(1) < RoundRequests) {
                std::string answer;
                try {
                    answer = Oru::Testing::HttpExchange(port, Request);
                } catch (const std::exception&) {
                    failed.store(true);
                    break;
                }
                const bool whole = answer.compare(0, 12, "HTTP/1.1 200") == 0 && answer.size() >= Body.size() &&
                                   answer.compare(answer.size() - Body.size(), Body.size(), Body) == 0;
                if (!whole) {
                    failed.store(true);
                    break;
                }
                received += answer.size();
                answered.fetch_add(1);
            }
            bytes.fetch_add(received);
        });
    }
    const Clock::time_point start = Clock::now();
    deadline = start + RoundTime;
    go.store(true);
    for (std::thread& client : clients)
        client.join();

    RoundResult result;
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.requests = answered.load();
    result.bytes = bytes.load();
    result.failed = failed.load();
    return result;
}

void RunLoad(benchmark::State& state, int port)
{
    const int connections = static_cast<int>(state.range(0));
    uint64_t requests = 0;
    uint64_t bytes = 0;
    for (auto _ : state) {
        const RoundResult round = LoadRound(port, connections);
        if (round.failed) {
            state.SkipWithError("a connection failed or an answer was wrong");
            break;
        }
        state.SetIterationTime(round.seconds);
        requests += round.requests;
        bytes += round.bytes;
    }
    state.counters["requests_per_second"] = benchmark::Counter(static_cast<double>(requests), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_BareCivetwebHandler(benchmark::State& state)
{
    RunLoad(state, GetServers().bare.getListeningPorts().front());
}

void BM_WebServerJsonRoute(benchmark::State& state)
{
    RunLoad(state, GetServers().server->GetPort());
}

// One connection shows the latency of a connection's round trip, several the servers' throughput.
void LoadShapes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("connections")->Arg(1)->Arg(8);
    benchmark->Iterations(Rounds)->UseManualTime()->Unit(benchmark::kMillisecond);
}

// A stop after one served request: the server's own against a bare civetweb
// close, whose accept loop notices the stop only after its poll of two seconds.
void BM_StopAfterARequest(benchmark::State& state)
{
    const bool bare = state.range(0) == 0;
    for (auto _ : state) {
        ResponseFactory factory;
        std::unique_ptr<IWebServer> server;
        std::unique_ptr<CivetServer> civet;
        int port = 0;
        if (bare) {
            civet = std::make_unique<CivetServer>(std::vector<std::string>{"listening_ports", "127.0.0.1:0"});
            port = civet->getListeningPorts().front();
        } else {
            server = IWebServer::Create(factory, nullptr, "127.0.0.1");
            server->Initialize(0, "");
            port = server->GetPort();
        }
        Oru::Testing::HttpExchange(port, Request);
        const Clock::time_point start = Clock::now();
        if (bare)
            civet->close();
        else
            server->Stop();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

} // namespace

BENCHMARK(BM_BareCivetwebHandler)->Apply(LoadShapes);
BENCHMARK(BM_WebServerJsonRoute)->Apply(LoadShapes);
BENCHMARK(BM_StopAfterARequest)->ArgName("server")->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(
    benchmark::kMillisecond);
