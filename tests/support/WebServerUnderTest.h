// A web server on an ephemeral loopback port with a recording logger, for end-to-end tests,
// and a fixture whose tests share one such server.
#pragma once

#include "LoopbackHttpClient.h"
#include "RecordingLogger.h"

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"
#include "Oru/Wy/Core/System/Deadline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace Oru::Testing {

// Polls `condition` every millisecond for at most `limit`; true as soon as it holds.
inline bool Eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::milliseconds(5000))
{
    const auto deadline = Oru::Wy::Core::DeadlineAfter(limit);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct WebServerUnderTest
{
    // Initialised at once unless told otherwise; the document root stays empty.
    explicit WebServerUnderTest(bool initialize = true)
        : server(Oru::DevireController::Communication::IWebServer::Create(factory, &logger, "127.0.0.1"))
    {
        if (initialize)
            server->Initialize(0, "");
    }

    int Port() const { return server->GetPort(); }
    std::string Get(const std::string& uri) const { return HttpRequest(Port(), "GET", uri); }
    HttpAnswer GetAnswer(const std::string& uri) const { return ParseAnswer(Get(uri)); }

    // Removes every listed route and web-socket route, waits until every
    // web-socket handler has ended (its clients closed) and forgets the log:
    // the server then answers as a new one would. Handlers registered with
    // AddHandler are not listed and stay. False when routes are still listed
    // or a handler did not end.
    bool Clear()
    {
        for (const std::string& uri : ListedUris()) {
            server->RemoveHandler(uri);
            server->RemoveWebSocketHandler(uri);
        }
        const bool ended = Eventually([this] { return Count("WS created") == Count("WS destructed"); });
        logger.Clear();
        return ended && ListedUris().empty();
    }

    Oru::DevireController::Communication::ResponseFactory factory;
    RecordingLogger logger;
    std::unique_ptr<Oru::DevireController::Communication::IWebServer> server;

    // The uris of the listing's lines "<method> http://<address>:<port><uri>"
    // and "WebSocket ws://<address>:<port><uri>"; the first line names the root.
    std::set<std::string> ListedUris() const
    {
        std::ostringstream routes;
        server->PrintRoutes(routes);
        std::istringstream lines(routes.str());
        std::string line;
        std::getline(lines, line);
        std::set<std::string> uris;
        while (std::getline(lines, line)) {
            const auto scheme = line.find("://");
            const auto path = scheme == std::string::npos ? scheme : line.find('/', scheme + 3);
            if (path != std::string::npos)
                uris.insert(line.substr(path));
        }
        return uris;
    }

private:
    size_t Count(const std::string& message) const
    {
        const auto messages = logger.Messages();
        return static_cast<size_t>(std::count(messages.begin(), messages.end(), message));
    }
};

// The tests of a suite share one server: civetweb takes about two seconds to
// stop once it has served a connection. Each test finds the server without
// routes and with an empty log, and must leave no thread of its own behind.
class SharedWebServerTest : public ::testing::Test
{
public:
    static void SetUpTestSuite() { _shared = std::make_unique<WebServerUnderTest>(); }
    static void TearDownTestSuite() { _shared.reset(); }

protected:
    void TearDown() override { EXPECT_TRUE(s.Clear()) << "the test left routes or web-socket clients behind"; }

    WebServerUnderTest& s = *_shared;

private:
    inline static std::unique_ptr<WebServerUnderTest> _shared;
};

} // namespace Oru::Testing
