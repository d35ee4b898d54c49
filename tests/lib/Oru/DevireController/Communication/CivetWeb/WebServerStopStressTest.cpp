// Servers stopped again and again while clients' requests are in flight: each stop's waker
// thread runs beside civetweb's workers and the clients, and every stop returns.
#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"

#include "support/LoopbackHttpClient.h"
#include "support/StressSetting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Oru::DevireController::Communication;

TEST(WebServerStopStressTest, StopsWhileRequestsAreInFlight)
{
    const std::string request = "GET /json HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    const int cycles = std::max(1, Oru::Testing::StressSetting("ORU_STRESS_CYCLES", 100) / 25);
    ResponseFactory factory;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        std::unique_ptr<IWebServer> server = IWebServer::Create(factory, nullptr, "127.0.0.1");
        server->Initialize(0, "");
        const int port = server->GetPort();
        std::atomic<bool> stopped{false};
        std::atomic<int> answered{0};
        std::vector<std::thread> clients;
        for (int client = 0; client < 4; ++client) {
            clients.emplace_back([&] {
                while (!stopped.load()) {
                    try {
                        if (!Oru::Testing::HttpExchange(port, request).empty())
                            ++answered;
                    } catch (const std::exception&) {
                        // Refused once the server has closed its port.
                    }
                }
            });
        }
        while (answered.load() == 0)
            std::this_thread::yield();
        // No new client starts after this; those in flight overlap the stop.
        stopped.store(true);
        server->Stop();
        // A client that connected into the listening queue after the stop waits for its
        // answer until the server is gone.
        server.reset();
        for (std::thread& client : clients)
            client.join();
        EXPECT_GT(answered.load(), 0) << "cycle " << cycle;
    }
}
