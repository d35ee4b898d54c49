// A web server on an ephemeral loopback port with a recording logger, for end-to-end tests.
#pragma once

#include "LoopbackHttpClient.h"
#include "RecordingLogger.h"

#include "Oru/DevireController/Communication/CivetWeb/IWebServer.h"
#include "Oru/DevireController/Communication/CivetWeb/Responses/ResponseFactory.h"
#include "Oru/Wy/Core/System/Deadline.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Oru::Testing {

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

    Oru::DevireController::Communication::ResponseFactory factory;
    RecordingLogger logger;
    std::unique_ptr<Oru::DevireController::Communication::IWebServer> server;
};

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

} // namespace Oru::Testing
